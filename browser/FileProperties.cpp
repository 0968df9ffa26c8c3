/*
 * Shows and edits one file's catalog record. The constructor builds the General and Popularity
 * tabs. LoadFile reads the file's row and its folder path into the widgets, records the loaded tag
 * texts in FLoaded, and places a TfPopularity's group box in the Popularity tab. On OK, Save
 * writes only the tags that differ from FLoaded, in a single update, then saves popularity if it
 * changed. The dialog closes only when Save succeeds. LoadFile must run before Save, because
 * FFound and FLoaded are set there.
 */
#include "browser/FileProperties.h"

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "browser/Icons.h"
#include "browser/Popularity.h"
#include "catalog/SQL.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* Caption(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// These value labels can be selected with the mouse, so the user can copy the shown values.
QLabel* Value(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLineEdit* Edit(const char* name, int maxChars, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    LimitTyping(edit, maxChars);
    return edit;
}

// A number column with its unit; NULL gives the unit alone.
QString WithUnit(const QVariant& value, const QString& unit)
{
    // For example, 192 with "kbps" gives "192 kbps", and NULL gives just "kbps".
    return value.isNull() ? unit : value.toString() + u' ' + unit;
}

} // namespace

TfFileProperties::TfFileProperties(int fileID, QWidget* parent) : QDialog(parent), FFileID(fileID)
{
    setObjectName(QStringLiteral("fFileProperties"));
    setWindowTitle(QStringLiteral("Vlastnosti souboru"));
    // Removes the title-bar context-help button and keeps the other window flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tabGeneral = new QWidget;
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    tabPopularity = new QWidget;
    tabPopularity->setObjectName(QStringLiteral("tabPopularity"));
    PageControl->addTab(tabGeneral, QStringLiteral("Obecné"));
    PageControl->addTab(tabPopularity, QStringLiteral("Oblíbenost"));

    imgIcon = new QLabel(tabGeneral);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(32, 32);
    edFileName = new QLineEdit(tabGeneral);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setReadOnly(true);
    auto* head = new QHBoxLayout;
    head->addWidget(imgIcon);
    head->addWidget(edFileName, 1);

    auto* line1 = new QFrame(tabGeneral);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    labPath = Value("labPath", tabGeneral);
    labPath->setWordWrap(true);
    labSize = Value("labSize", tabGeneral);
    labDuration = Value("labDuration", tabGeneral);
    labChannels = Value("labChannels", tabGeneral);
    labBitRate = Value("labBitRate", tabGeneral);
    labSampleRate = Value("labSampleRate", tabGeneral);
    auto* technical = new QFormLayout;
    technical->addRow(Caption("labPathCaption", QStringLiteral("Umístění:"), tabGeneral), labPath);
    technical->addRow(Caption("labSizeCaption", QStringLiteral("Velikost:"), tabGeneral), labSize);
    technical->addRow(Caption("labDurationCaption", QStringLiteral("Délka:"), tabGeneral), labDuration);
    technical->addRow(Caption("labChannelsCaption", QStringLiteral("Kanály:"), tabGeneral), labChannels);
    technical->addRow(Caption("labBitRateCaption", QStringLiteral("Datový tok:"), tabGeneral), labBitRate);
    technical->addRow(Caption("labSampleRateCaption", QStringLiteral("Frekvence:"), tabGeneral), labSampleRate);

    auto* line2 = new QFrame(tabGeneral);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    edTitle = Edit("edTitle", TitleLength, tabGeneral);
    edAlbum = Edit("edAlbum", AlbumLength, tabGeneral);
    edArtist = Edit("edArtist", ArtistLength, tabGeneral);
    edGenre = Edit("edGenre", GenreLength, tabGeneral);
    edReleased = Edit("edReleased", ReleasedLength, tabGeneral);
    edTrack = Edit("edTrack", TrackLength, tabGeneral);
    memoComment = new QPlainTextEdit(tabGeneral);
    memoComment->setObjectName(QStringLiteral("memoComment"));
    memoComment->setFixedHeight(memoComment->fontMetrics().lineSpacing() * 4 + 12);
    LimitTyping(memoComment, CommentLength);
    auto* tags = new QFormLayout;
    tags->addRow(Caption("labTitleCaption", QStringLiteral("Název:"), tabGeneral), edTitle);
    tags->addRow(Caption("labAlbumCaption", QStringLiteral("Album:"), tabGeneral), edAlbum);
    tags->addRow(Caption("labArtistCaption", QStringLiteral("Umělec:"), tabGeneral), edArtist);
    auto* small = new QHBoxLayout;
    small->addWidget(edGenre, 3);
    small->addWidget(Caption("labReleasedCaption", QStringLiteral("Rok:"), tabGeneral));
    small->addWidget(edReleased, 1);
    small->addWidget(Caption("labTrackCaption", QStringLiteral("Stopa:"), tabGeneral));
    small->addWidget(edTrack, 1);
    tags->addRow(Caption("labGenreCaption", QStringLiteral("Žánr:"), tabGeneral), small);
    tags->addRow(Caption("labCommentCaption", QStringLiteral("Komentář:"), tabGeneral), memoComment);

    auto* general = new QVBoxLayout(tabGeneral);
    general->addLayout(head);
    general->addWidget(line1);
    general->addLayout(technical);
    general->addWidget(line2);
    general->addLayout(tags);
    general->addStretch(1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfFileProperties::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized. setMinimumWidth still sets a
    // floor of 420 pixels.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);

    BrowserTranslateForm(this);
    // The General tab is always the one shown first.
    PageControl->setCurrentIndex(0);
}

// The destructor body runs before the FPopularity member is destroyed. Moving the box back under
// its own dialog means it is deleted together with that dialog, not with tabPopularity during
// QDialog's child cleanup.
TfFileProperties::~TfFileProperties()
{
    // The borrowed panel goes back to its dialog before that is released.
    if (FPopularity)
        FPopularity->GroupBox->setParent(FPopularity.get());
}

void TfFileProperties::LoadFile()
{
    // The ID is kept as text for the popularity dialog's FileIds.
    const QString id = QString::number(FFileID);
    TMyQuery q;
    q.Open(QStringLiteral("select * from files where id=:id"), FFileID);
    // An inactive query means the select could not be opened. A missing row is not an error; it
    // only leaves FFound false.
    if (!q.Active())
        throw EDatabaseError(q.LastError.toStdString());
    // When the file is not found, the widgets stay empty, but the popularity tab is still loaded
    // below.
    FFound = !q.Eof();
    if (FFound) {
        const QString name = q.FieldByName(QStringLiteral("PATH")).toString();
        QVariant folder;
        // If this lookup fails, the folder is treated as NULL and the location label shows
        // nothing.
        if (!ExecSQL(QStringLiteral("select folders.path from folders left outer join files on files.idfolder = folders.id "
                                    "where files.id=:id"),
                     FFileID, folder))
            folder = QVariant();
        edFileName->setText(name);
        labPath->setText(folder.isNull() ? QString() : folder.toString());
        // Size and length are read as int and also shown raw. For example, a duration of 2832 is
        // shown as its formatted length followed by "(2832 sekund)".
        const int size = q.FieldByName(QStringLiteral("FILESIZE")).toInt();
        const int duration = q.FieldByName(QStringLiteral("DURATION")).toInt();
        labSize->setText(FormatFileSize(size) + u' '
                         + FormatText(BrowserText(QStringLiteral("Bytes"), QStringLiteral("(%d bytů)")), {QString::number(size)}));
        labDuration->setText(FormatDuration(duration, false) + u' '
                             + FormatText(BrowserText(QStringLiteral("Seconds"), QStringLiteral("(%d sekund)")),
                                          {QString::number(duration)}));
        labChannels->setText(q.FieldByName(QStringLiteral("CHANMODE")).toString());
        labBitRate->setText(WithUnit(q.FieldByName(QStringLiteral("BITRATE")), QStringLiteral("kbps")));
        labSampleRate->setText(WithUnit(q.FieldByName(QStringLiteral("SAMPLERATE")), QStringLiteral("Hz")));
        // Loaded texts are shown whole, whatever their length.
        edTitle->setText(q.FieldByName(QStringLiteral("TITLE")).toString());
        edAlbum->setText(q.FieldByName(QStringLiteral("ALBUM")).toString());
        edArtist->setText(q.FieldByName(QStringLiteral("ARTIST")).toString());
        edGenre->setText(q.FieldByName(QStringLiteral("GENRE")).toString());
        edReleased->setText(q.FieldByName(QStringLiteral("RELEASED")).toString());
        edTrack->setText(q.FieldByName(QStringLiteral("TRACK")).toString());
        memoComment->setPlainText(q.FieldByName(QStringLiteral("COMMENT")).toString());
        for (QLineEdit* e : {edTitle, edAlbum, edArtist, edGenre, edReleased, edTrack})
            e->setCursorPosition(0);
        QIcon icon;
        // The extension is taken from the last dot. For example, "song.mp3" gives "*.mp3", and a
        // name with no dot gives just "*".
        const qsizetype dot = name.lastIndexOf(u'.');
        TIcons::LargeIcon(QStringLiteral("*") + (dot >= 0 ? name.mid(dot) : QString()), icon, true);
        imgIcon->setPixmap(icon.pixmap(32, 32));
    }
    q.Close();
    // Taken from the widgets after loading, so it is exactly what Save compares against. When the
    // file is not found, every tag here is empty.
    FLoaded = Tags();

    // The popularity dialog lends its panel, centred in the tab, while this dialog lives.
    FPopularity = std::make_unique<TfPopularity>();
    FPopularity->FileIds = id;
    FPopularity->LoadPopularity();
    auto* page = new QHBoxLayout(tabPopularity);
    page->addStretch(1);
    // Adding the box to this layout moves it under tabPopularity. The destructor later moves it
    // back.
    page->addWidget(FPopularity->GroupBox);
    page->addStretch(1);
    // The box is shown explicitly, since a widget that has just been reparented is hidden.
    FPopularity->GroupBox->show();
}

TfFileProperties::TTags TfFileProperties::Tags() const
{
    return {edTitle->text(),    edAlbum->text(), edArtist->text(),           edGenre->text(),
            edReleased->text(), edTrack->text(), memoComment->toPlainText()};
}

bool TfFileProperties::Save()
{
    // A missing record counts as saved, so OK still closes the dialog.
    if (!FFound)
        return true; // nothing to write to
    const TTags now = Tags();
    QStringList sets;
    QVariantList values;
    // Each changed column adds "column=:column" together with its new text. The values are kept in
    // the same order as the placeholders, and FFileID is appended last for :id. For example, if
    // only artist and comment changed, the statement becomes "update files set artist=:artist,
    // comment=:comment where id=:id" with three values.
    auto add = [&](const char* column, const QString& was, const QString& is) {
        if (was == is)
            return;
        sets << QString::fromLatin1(column) + QStringLiteral("=:") + QString::fromLatin1(column);
        values << is;
    };
    add("title", FLoaded.Title, now.Title);
    add("album", FLoaded.Album, now.Album);
    add("artist", FLoaded.Artist, now.Artist);
    add("genre", FLoaded.Genre, now.Genre);
    add("released", FLoaded.Released, now.Released);
    add("track", FLoaded.Track, now.Track);
    add("comment", FLoaded.Comment, now.Comment);
    if (!sets.isEmpty()) {
        values << FFileID;
        if (!ExecSQL(QStringLiteral("update files set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where id=:id"),
                     values)) {
            // Only the first line of the database error is shown to the user.
            MsgDlgShow(FormatText(BrowserText(QStringLiteral("TagsSaveFailed"),
                                              QStringLiteral("Údaje souboru se nepodařilo uložit; v katalogu zůstaly původní.\r\n%s")),
                                  {LastSQLError().section(u'\n', 0, 0)}),
                       mtError, mbOK);
            // FLoaded is left unchanged, so the dialog stays open and a retry writes the same
            // changes again.
            return false;
        }
        // Updating FLoaded stops a later Save from rewriting these tags, for example after a
        // failed popularity save.
        FLoaded = now;
        FTagsWritten = true;
    }
    if (FPopularity && FPopularity->Modified) {
        if (!FPopularity->SavePopularity())
            return false; // the user was told
        FPopularity->Modified = false;
        // The flag is cleared and the saved value is recorded, so a repeated Save does not write
        // popularity again.
        FSavedPopularity = FPopularity->TrackBar->value();
    }
    return true;
}

void TfFileProperties::accept()
{
    // The dialog closes only when both the tags and the popularity were saved.
    if (Save())
        QDialog::accept();
}

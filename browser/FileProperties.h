#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfPopularity;

// "Vlastnosti souboru": what the catalog knows of one file. The technical values are shown
// read-only; the tag texts may be edited, and the popularity tab borrows the popularity dialog's
// panel. OK writes only the fields that changed; when that fails, the user is told and the
// dialog stays open with the texts typed (the catalog keeps the old ones).
class TfFileProperties : public QDialog {
    Q_OBJECT
public:
    // Column sizes of the tag texts, in characters.
    static constexpr int TitleLength = 100, AlbumLength = 100, ArtistLength = 100, GenreLength = 30,
                         ReleasedLength = 10, TrackLength = 10, CommentLength = 1000;

    struct TTags {
        QString Title, Album, Artist, Genre, Released, Track, Comment;
        bool operator==(const TTags&) const = default;
    };

    explicit TfFileProperties(int fileID, QWidget* parent = nullptr);
    ~TfFileProperties() override;

    // Reads the file's row and fills the dialog; a file that is gone leaves it empty. A query
    // that cannot be opened raises EDatabaseError.
    void LoadFile();
    // The file's row was found.
    bool Found() const { return FFound; }
    // The texts of the editable fields now.
    TTags Tags() const;
    // After OK: the tags were written (some changed), and the mark written (-1: not changed).
    bool TagsWritten() const { return FTagsWritten; }
    // The texts the catalog holds now: as loaded, or as last written.
    const TTags& WrittenTags() const { return FLoaded; }
    int SavedPopularity() const { return FSavedPopularity; }
    TfPopularity* Popularity() const { return FPopularity.get(); }

    QTabWidget* PageControl = nullptr;
    QWidget* tabGeneral = nullptr;
    QWidget* tabPopularity = nullptr;
    QLabel* imgIcon = nullptr;
    QLineEdit* edFileName = nullptr;
    QLabel* labPath = nullptr;
    QLabel* labSize = nullptr;
    QLabel* labDuration = nullptr;
    QLabel* labChannels = nullptr;
    QLabel* labBitRate = nullptr;
    QLabel* labSampleRate = nullptr;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edAlbum = nullptr;
    QLineEdit* edArtist = nullptr;
    QLineEdit* edGenre = nullptr;
    QLineEdit* edReleased = nullptr;
    QLineEdit* edTrack = nullptr;
    QPlainTextEdit* memoComment = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // OK: writes what changed; closes only when that succeeded.
    void accept() override;

private:
    bool Save();
    int FFileID;
    bool FFound = false;
    bool FTagsWritten = false;
    int FSavedPopularity = -1;
    TTags FLoaded; // the texts as shown after loading (or as last written)
    std::unique_ptr<TfPopularity> FPopularity;
};

#pragma once

#include <QDialog>

class QDate;
class QLabel;
class QPushButton;

// "O programu": the program's name, version and build, one line about it and a link to its web
// page, which opens in the desktop's browser.
class TfAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);

    static constexpr double Version = 1.0;
    static constexpr const char* BuildNumber = "005";
    // The day build 005 was made.
    static QDate BuildDate();
    static constexpr const char* HomePage = "https://zarn.example.org/";

    QLabel* labTitle = nullptr;
    QLabel* labVersionCaption = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labBeta = nullptr;
    QLabel* labBuild = nullptr;
    QLabel* labInfo = nullptr;
    QLabel* labLink = nullptr;
    QPushButton* btnOK = nullptr;

    // A click on the link: its own text goes to the desktop's opener.
    void labLinkClick();
};

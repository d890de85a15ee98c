#pragma once
// The file dialogs the page opens (export and import of a profile, a program to bind): Qt's own
// dialog in the page's dark colours, starting in the user's documents folder with nothing typed
// in the name field unless the page suggests a name. The save dialog adds ".pfd" to a typed
// name before it checks whether the file exists, so the overwrite question names the file that
// will be written.

#include <QFileDialog>
#include <QPalette>

class PageFileDialog : public QFileDialog {
public:
    enum class Purpose { SaveProfile, OpenProfile, OpenProgram };

    PageFileDialog(QWidget* parent, Purpose purpose);

    // Modal; the chosen file's path, or an empty text when the user cancelled.
    QString choose();

    // The documents folder when it exists, else the home folder: a folder that is missing would
    // end up typed into the name field.
    static QString startFolder();
    static QPalette darkPalette();
    static QString darkStyleSheet();

    // Puts a suggested name into the name field (its file name only).
    void suggestFileName(const QString& name);

    // The words the user reads, in the page's language; an empty text keeps the dialog's own.
    struct Texts {
        QString title;
        QString accept;
        QString reject;
        QString lookIn;
        QString fileName;
        QString fileType;
        QString filterName; // the name of the list's one filter ("Programs")
    };
    void useTexts(const Texts& texts);

};

#pragma once
// The window the crash reporter shows: the program stopped, where its report is, and a button
// that opens that folder.

#include <QDialog>

class QPushButton;

class CrashReportDialog : public QDialog {
    Q_OBJECT
public:
    // An empty `reportFolder` means no report could be saved; `problem` then says why.
    CrashReportDialog(const QString& reportFolder, const QString& problem, QWidget* parent = nullptr);

private slots:
    void on_openFolderButton_clicked();

private:
    QString m_reportFolder;
};

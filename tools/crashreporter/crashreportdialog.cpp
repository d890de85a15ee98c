/*
 * Builds the crash message dialog: a selectable label saying where the report went or why none was
 * saved, an Open folder button enabled only when there is a folder, and a default Close button
 * that accepts the dialog. The Open folder button is connected by name through connectSlotsByName,
 * so its object name and the slot's name must stay in step.
 */
#include "crashreportdialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

CrashReportDialog::CrashReportDialog(const QString& reportFolder, const QString& problem, QWidget* parent)
    : QDialog(parent), m_reportFolder(reportFolder)
{
    setWindowTitle(QStringLiteral("ZQA300"));
    QString text = tr("The program stopped unexpectedly.");
    // An empty folder selects the failure text, which shows `problem`.
    if (reportFolder.isEmpty())
        text += QLatin1Char('\n') + tr("No crash report could be saved: %1").arg(problem);
    else
        text += QLatin1Char('\n') + tr("A crash report was saved in:\n%1").arg(QDir::toNativeSeparators(reportFolder));
    auto message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("messageLabel"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto openFolder = new QPushButton(tr("Open folder"), this);
    openFolder->setObjectName(QStringLiteral("openFolderButton"));
    openFolder->setEnabled(!reportFolder.isEmpty());
    auto close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openFolder);
    buttons->addWidget(close);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(buttons);
    // Must run after the child widgets exist with their object names; it connects
    // openFolderButton's clicked signal to on_openFolderButton_clicked.
    QMetaObject::connectSlotsByName(this);
}

void CrashReportDialog::on_openFolderButton_clicked()
{
    // Opens the folder in the desktop's file manager. The button is disabled when no folder is
    // set, so this never runs with an empty path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_reportFolder));
}

#include "pagefiledialog.h"

#include "platform/programdialog.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const char* const kProfileFilter = "pfd(*.pfd)";

QString captionFor(PageFileDialog::Purpose purpose)
{
    return purpose == PageFileDialog::Purpose::SaveProfile ? QStringLiteral("SaveFileDialog")
                                                           : QStringLiteral("OpenFileDialog");
}

} // namespace

PageFileDialog::PageFileDialog(QWidget* parent, Purpose purpose)
    : QFileDialog(parent, captionFor(purpose), startFolder())
{
    // Qt's own dialog takes the program's colours; a desktop's native one would not.
    setOption(QFileDialog::DontUseNativeDialog);
    setPalette(darkPalette());
    // The program's style sheet makes every widget a style-sheet widget, and the views, fields
    // and buttons then painted the style's light default over the palette: the picture a user
    // saw was light. Rules of the dialog's own win there.
    setStyleSheet(darkStyleSheet());
    switch (purpose) {
    case Purpose::SaveProfile:
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilter(QLatin1String(kProfileFilter));
        setDefaultSuffix(QStringLiteral("pfd"));
        break;
    case Purpose::OpenProfile:
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
        setNameFilter(QLatin1String(kProfileFilter));
        break;
    case Purpose::OpenProgram:
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
        platform::offerPrograms(*this);
        break;
    }
}

void PageFileDialog::suggestFileName(const QString& name)
{
    // Only a file name: a folder in the suggestion would move the dialog elsewhere.
    const QString fileName = QFileInfo(name.trimmed()).fileName().remove(QLatin1Char('\\'));
    if (!fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String(".."))
        selectFile(fileName);
}

void PageFileDialog::useTexts(const Texts& texts)
{
    if (!texts.title.trimmed().isEmpty())
        setWindowTitle(texts.title.trimmed());
    const std::pair<QFileDialog::DialogLabel, QString> labels[] = {
        {QFileDialog::Accept, texts.accept}, {QFileDialog::Reject, texts.reject},
        {QFileDialog::LookIn, texts.lookIn}, {QFileDialog::FileName, texts.fileName},
        {QFileDialog::FileType, texts.fileType}};
    for (const auto& [label, text] : labels)
        if (!text.trimmed().isEmpty())
            setLabelText(label, text.trimmed());
    // The filter keeps its patterns; only the name before them is the page's.
    const QString name = texts.filterName.trimmed().remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList filters = nameFilters();
    if (!name.isEmpty() && filters.size() == 1) {
        static const QRegularExpression patternPart(QStringLiteral("\\(([^)]*)\\)\\s*$"));
        const QRegularExpressionMatch match = patternPart.match(filters.constFirst());
        if (match.hasMatch())
            setNameFilter(QStringLiteral("%1 (%2)").arg(name, match.captured(1)));
    }
}

QString PageFileDialog::darkStyleSheet()
{
    return QStringLiteral(
        "QWidget { background: #222529; color: #e8e9eb; }"
        "QListView, QTreeView, QLineEdit, QComboBox, QAbstractItemView { background: #1b1d21;"
        " color: #e8e9eb; border: 1px solid #3a3f47; selection-background-color: #d2302c;"
        " selection-color: #ffffff; }"
        "QHeaderView::section { background: #2a2e34; color: #e8e9eb; border: 0; padding: 3px; }"
        "QPushButton { background: #2a2e34; color: #e8e9eb; border: 1px solid #3a3f47;"
        " padding: 4px 10px; border-radius: 4px; }"
        "QToolButton { background: #2a2e34; border: 1px solid #3a3f47; border-radius: 4px; }"
        "QPushButton:hover, QToolButton:hover { background: #323740; }"
        "QPushButton:disabled { color: #9aa0a8; }");
}

QString PageFileDialog::choose()
{
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return QString();
    return selectedFiles().constFirst();
}

QString PageFileDialog::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QPalette PageFileDialog::darkPalette()
{
    // The page's colours (view/css/app.css): background, panels, cards, text and accent.
    const QColor background(0x22, 0x25, 0x29);
    const QColor panel(0x1b, 0x1d, 0x21);
    const QColor card(0x2a, 0x2e, 0x34);
    const QColor text(0xe8, 0xe9, 0xeb);
    const QColor muted(0x9a, 0xa0, 0xa8);
    const QColor accent(0xd2, 0x30, 0x2c);
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, panel);
    palette.setColor(QPalette::AlternateBase, card);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, card);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Light, card.lighter(130));
    palette.setColor(QPalette::Midlight, card.lighter(115));
    palette.setColor(QPalette::Mid, card.darker(120));
    palette.setColor(QPalette::Dark, panel.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    return palette;
}

/*
 * The update dialog: a frameless window with three stacked pages, the offer (0), progress (1) and
 * information or check failure (2). It owns an UpdateRun that does the work; the run's changed,
 * progress, flashingStarted and flashProgress signals drive showRunState, on_finishPart,
 * showFlashing and showFlashProgress, which rebuild page 1 from the run's state for each kind.
 * UpdateCheck fills the dialog through setUpdateInfo, showOffer, showLatestVersionInfo and
 * showCheckFailure. The flags restartOffered and checkPending, with the flash counters, record
 * what is on view so that retranslate can set it again.
 */
#include "update/updatedlg.h"

#include "device/firmwareflasher.h"
#include "update/flashestimate.h"
#include "update/httpdownload.h"
#include "update/updatehost.h"
#include "update/updaterun.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QWindow>

namespace {

template <typename Widget>
Widget* placed(Widget* widget, const char* name, int x, int y)
{
    // Returns the widget so that creating, naming and placing fit in one expression.
    widget->setObjectName(QLatin1String(name));
    widget->move(x, y);
    return widget;
}

// A button drawn as the dialog's second choice (Close beside Retry) or its first.
void setSecondary(QPushButton* button, bool secondary)
{
    button->setProperty("secondary", secondary);
    // Qt does not restyle a widget when a dynamic property changes; unpolish and polish make rules
    // keyed on "secondary" apply at once.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QFrame* emptyPage(const char* name, QWidget* parent)
{
    auto* page = new QFrame(parent);
    page->setObjectName(QLatin1String(name));
    // The same size as the stack that holds the page, so no page is resized by it.
    page->setFixedSize(580, 310);
    page->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

updateDlg::updateDlg(UpdateHost& host, QWidget* parent)
    : QDialog(parent), updateRun(new UpdateRun(host, this))
{
    buildWidgets();
    connect(updateRun, &UpdateRun::changed, this, &updateDlg::showRunState);
    connect(updateRun, &UpdateRun::progress, this, &updateDlg::on_finishPart);
    connect(updateRun, &UpdateRun::flashingStarted, this, &updateDlg::showFlashing);
    connect(updateRun, &UpdateRun::flashProgress, this, &updateDlg::showFlashProgress);
    HttpDownload::prepare();  // while the offer is read, not when Update is pressed
}

updateDlg::~updateDlg() = default;

void updateDlg::buildWidgets()
{
    setObjectName(QStringLiteral("updateDlg"));
    setFixedSize(600, 380);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the contents inside the drawn border of the translucent window.
    setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    setWindowIcon(QIcon(QStringLiteral(":/varodin/icon.png")));
    setWindowTitle(texts.text(UpdateTexts::Title));

    btn_closeSetuper = placed(new QPushButton(this), "btn_closeSetuper", 562, 20);
    btn_closeSetuper->setFixedSize(18, 18);
    stack = placed(new QStackedWidget(this), "stack", 10, 60);
    stack->setFixedSize(580, 310);
    stack->setContentsMargins(0, 0, 0, 0);
    // The order of addWidget fixes the indices 0, 1 and 2 that every setCurrentIndex in this
    // dialog relies on.
    stack->addWidget(buildFirstPage());
    stack->addWidget(buildThirdPage());
    stack->addWidget(buildInfoPage());
    stack->setCurrentIndex(0);

    connect(btn_closeSetuper, &QPushButton::clicked, this, &updateDlg::on_btn_closeSetuper_clicked);
    // Cancel, Close and the title close button all end in reject, so all of them are refused
    // during a flash.
    connect(cancelButton, &QPushButton::clicked, this, &updateDlg::on_btn_closeSetuper_clicked);
    connect(closeButton, &QPushButton::clicked, this, &updateDlg::on_btn_closeSetuper_clicked);
    // Retry goes straight to the run; its changed signal then redraws the page.
    connect(retryButton, &QPushButton::clicked, updateRun, &UpdateRun::retry);
    connect(pb_ok, &QPushButton::clicked, this, &updateDlg::on_pb_ok_clicked);
    connect(uninstallButton, &QPushButton::clicked, this, &updateDlg::on_uninstallButton_clicekd);
}

QFrame* updateDlg::buildFirstPage()
{
    QFrame* pageFirst = emptyPage("pageFirst", stack);
    lb_text = placed(new QLabel(texts.text(UpdateTexts::Offer), pageFirst), "lb_text", 110, 70);
    // Needs the stack's width, which is already fixed when the pages are built.
    fitOfferText();
    cancelButton = placed(new QPushButton(texts.text(UpdateTexts::Cancel), pageFirst),
                          "cancelButton", 180, 190);
    uninstallButton = placed(new QPushButton(texts.text(UpdateTexts::Update), pageFirst),
                             "uninstallButton", 300, 190);
    return pageFirst;
}

// The outcome text may take several lines (one per failed kind): the label holds four above
// the bar, and Retry and Close sit below it.
QFrame* updateDlg::buildThirdPage()
{
    QFrame* pageThird = emptyPage("pageThird", stack);
    placed(new QLabel(pageThird), "lb_logo", 156, 50);
    lb_install = placed(new QLabel(texts.text(UpdateTexts::Downloading), pageThird), "lb_install",
                        10, 125);
    lb_install->setFixedSize(580, 108);
    lb_install->setWordWrap(true);
    lb_install->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pb_install = placed(new QProgressBar(pageThird), "pb_install", 47, 240);
    pb_install->setRange(0, 100);
    pb_install->setValue(0);
    retryButton = placed(new QPushButton(texts.text(UpdateTexts::Retry), pageThird), "retryButton",
                         180, 258);
    closeButton = placed(new QPushButton(texts.text(UpdateTexts::Close), pageThird), "closeButton",
                         300, 258);
    // Hidden until showRunState finds a failure or a settled run.
    retryButton->hide();
    closeButton->hide();
    return pageThird;
}

QFrame* updateDlg::buildInfoPage()
{
    QFrame* pageInfo = emptyPage("pageInfo", stack);
    lb_info = placed(new QLabel(texts.text(UpdateTexts::Latest), pageInfo), "lb_info", 40, 40);
    lb_info->setFixedSize(500, 130);
    lb_info->setWordWrap(true);
    lb_info->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pb_ok = placed(new QPushButton(texts.text(UpdateTexts::Confirm), pageInfo), "pb_ok", 240, 190);
    checkRetryButton = placed(new QPushButton(texts.text(UpdateTexts::Retry), pageInfo),
                              "checkRetryButton", 180, 190);
    // Shown only on a check failure; the up-to-date page has just the confirm button.
    checkRetryButton->hide();
    connect(checkRetryButton, &QPushButton::clicked, this, &updateDlg::on_checkRetryButton_clicked);
    return pageInfo;
}

void updateDlg::setUpdateInfo(const QJsonObject& info, const QStringList& offeredKinds)
{
    packageInfo = info;
    kinds = offeredKinds;
    // The run gets the same offer and does the downloading and installing; the dialog keeps its
    // own copy.
    updateRun->setOffer(info, offeredKinds);
}

void updateDlg::showLatestVersionInfo()
{
    checkPending = false;
    lb_info->setText(texts.text(UpdateTexts::Latest));
    checkRetryButton->hide();
    pb_ok->setText(texts.text(UpdateTexts::Confirm));
    setSecondary(pb_ok, false);
    // Alone, the button sits centred at x 240; on a failure it moves to x 300 beside Retry at x
    // 180.
    pb_ok->move(240, 190);
    pb_ok->show();
    stack->setCurrentIndex(2);
}

void updateDlg::showOffer()
{
    checkPending = false;
    stack->setCurrentIndex(0);
}

void updateDlg::showCheckFailure(const QString& text)
{
    // Marks the page as a check failure, so retranslate labels the button Close and keeps the
    // failure text.
    checkPending = true;
    lb_info->setText(text);
    checkRetryButton->show();
    checkRetryButton->setEnabled(true);
    pb_ok->setText(texts.text(UpdateTexts::Close));
    setSecondary(pb_ok, true);
    pb_ok->move(300, 190);
    pb_ok->show();
    stack->setCurrentIndex(2);
}

void updateDlg::on_checkRetryButton_clicked()
{
    lb_info->setText(texts.text(UpdateTexts::Checking));
    // Stays disabled until the next answer; retranslate reads this to know that "Checking" is on
    // view.
    checkRetryButton->setEnabled(false);
    emit retryCheck();
}

void updateDlg::on_btn_closeSetuper_clicked()
{
    reject();
}

void updateDlg::on_pb_ok_clicked()
{
    reject();
}

// Closing would leave the keyboard's flash without a window: refused while it runs.
void updateDlg::reject()
{
    if (updateRun->flashing())
        return;
    QDialog::reject();
}

void updateDlg::closeEvent(QCloseEvent* event)
{
    if (updateRun->flashing()) {
        // Ignoring the event keeps the window open when the system asks it to close.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void updateDlg::on_uninstallButton_clicekd()
{
    // After offerRestart the same button restarts instead of starting the run again.
    if (restartOffered) {
        updateNow();
        return;
    }
    stack->setCurrentIndex(1);
    pb_install->setTextVisible(true);
    updateRun->start();
    // Called at once so page 1 shows the state before the run first signals a change.
    showRunState();
}

void updateDlg::on_finishPart(qint64 part, qint64 total)
{
    // Unknown or zero totals leave the bar as it is; 512 of 2048 bytes sets 25.
    if (total > 0)
        pb_install->setValue(int(part * 100 / total));
}

void updateDlg::updateNow()
{
    emit needupdate();
}

void updateDlg::showRunState()
{
    if (updateRun->flashing()) {
        showFlashing();
        return;
    }
    btn_closeSetuper->setEnabled(true);
    // Restores the range, which showFlashing may have set to 0..0 as a busy indicator.
    pb_install->setRange(0, 100);
    QStringList lines;
    bool staged = false;
    for (const QString& kind : updateRun->kinds()) {
        // One line for each failed kind, in the run's order of kinds.
        if (updateRun->state(kind) == UpdateRun::State::Failed)
            lines.append(texts.failure(kind, updateRun->failure(kind)));
        staged = staged || updateRun->state(kind) == UpdateRun::State::Staged;
    }
    const bool busy = updateRun->anyBusy();
    if (busy) {
        bool installing = false;
        for (const QString& kind : updateRun->kinds())
            installing = installing || updateRun->state(kind) == UpdateRun::State::Installing;
        // Installing if any kind is installing, otherwise Downloading.
        lines.append(texts.text(installing ? UpdateTexts::Installing : UpdateTexts::Downloading));
    } else if (updateRun->allInstalled()) {
        lines = QStringList{texts.text(UpdateTexts::Complete)};
        pb_install->setValue(100);
    } else if (staged && !updateRun->anyFailed()) {
        offerRestart();
        return;
    }
    // Brings page 1 back, e.g. after a restart offer or the offer page, whenever the run has
    // kinds.
    if (stack->currentIndex() != 1 && !updateRun->kinds().isEmpty())
        stack->setCurrentIndex(1);
    lb_install->setText(lines.join(QLatin1Char('\n')));
    // A bar left at its last value under a failure would read as success.
    pb_install->setVisible(busy || !updateRun->anyFailed());
    retryButton->setVisible(updateRun->anyFailed());
    // Close appears on a failure or once the run has settled; Retry only on a failure.
    closeButton->setVisible(updateRun->anyFailed() || updateRun->settled());
}

void updateDlg::offerRestart()
{
    // Changes what the Update button does and which texts retranslate sets.
    restartOffered = true;
    lb_text->setText(texts.text(UpdateTexts::RestartOffer));
    fitOfferText();
    uninstallButton->setText(texts.text(UpdateTexts::RestartNow));
    stack->setCurrentIndex(0);
}

// The flash is always in view: a dialog closed earlier comes back for it.
void updateDlg::showFlashing()
{
    stack->setCurrentIndex(1);
    lb_install->setText(texts.firmwareText(updateRun->flashText()));
    // Busy until the first block goes out, then the blocks written (showFlashProgress).
    if (flashTotal == 0)
        pb_install->setRange(0, 0);
    pb_install->show();
    retryButton->hide();
    closeButton->hide();
    btn_closeSetuper->setEnabled(false);
    if (!isVisible())
        show();
    raise();
}

// "Writing block 12 of 34 (35%), about 2 s left" under the flasher's own text, and the bar at
// the share of blocks written.
void updateDlg::showFlashProgress(int written, int total, int secondsLeft)
{
    // Kept so that retranslate can redraw the same progress in a new language.
    flashTotal = total;
    flashWritten = written;
    flashSecondsLeft = secondsLeft;
    pb_install->setRange(0, 100);
    pb_install->setValue(FlashEstimate::percent(written, total));
    const QString progress = texts.text(UpdateTexts::FlashProgress)
                                 .arg(written)
                                 .arg(total)
                                 .arg(FlashEstimate::percent(written, total))
                                 .arg(secondsLeft < 0 ? QStringLiteral("?") : QString::number(secondsLeft));
    lb_install->setText(texts.firmwareText(updateRun->flashText()) + QLatin1Char('\n') + progress);
}

// The language setting changed (a new translator was installed): every text on view is set
// again in the new language. A check's failure keeps the words it was given.
void updateDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void updateDlg::retranslate()
{
    setWindowTitle(texts.text(UpdateTexts::Title));
    lb_text->setText(texts.text(restartOffered ? UpdateTexts::RestartOffer : UpdateTexts::Offer));
    cancelButton->setText(texts.text(UpdateTexts::Cancel));
    uninstallButton->setText(
        texts.text(restartOffered ? UpdateTexts::RestartNow : UpdateTexts::Update));
    retryButton->setText(texts.text(UpdateTexts::Retry));
    closeButton->setText(texts.text(UpdateTexts::Close));
    checkRetryButton->setText(texts.text(UpdateTexts::Retry));
    pb_ok->setText(texts.text(checkPending ? UpdateTexts::Close : UpdateTexts::Confirm));
    // On the up-to-date page the Latest text comes back; on a failure with Retry disabled a check
    // is running and "Checking" comes back; otherwise the failure text stays.
    if (!checkPending)
        lb_info->setText(texts.text(UpdateTexts::Latest));
    else if (!checkRetryButton->isEnabled())
        lb_info->setText(texts.text(UpdateTexts::Checking));
    fitOfferText();
    if (updateRun->flashing()) {
        showFlashing();
        // flashTotal is above zero only after a first progress report; before that the busy bar
        // stays.
        if (flashTotal > 0)
            showFlashProgress(flashWritten, flashTotal, flashSecondsLeft);
    } else if (stack->currentIndex() == 1) {
        showRunState();
    } else {
        // Page 1 is out of view, so only its opening text is reset.
        lb_install->setText(texts.text(UpdateTexts::Downloading));
    }
}

// The offer's words begin at x 110 as designed. Longer ones (German, Russian) would run off
// the page there: they are centred, and wrap when even the page's width is too small.
void updateDlg::fitOfferText()
{
    constexpr int designedX = 110, y = 70, margin = 10;
    const int pageWidth = stack->width();
    // Wrapping is off first, so adjustSize measures the text on one line.
    lb_text->setWordWrap(false);
    lb_text->adjustSize();
    const int width = lb_text->width();
    // With a page 580 wide, text up to 460 wide stays at x 110, up to 560 is centred, and anything
    // wider wraps to 560 at x 10.
    if (width <= pageWidth - designedX - margin) {
        lb_text->move(designedX, y);
    } else if (width <= pageWidth - 2 * margin) {
        lb_text->move((pageWidth - width) / 2, y);
    } else {
        lb_text->setWordWrap(true);
        const int wrapped = pageWidth - 2 * margin;
        lb_text->resize(wrapped, lb_text->heightForWidth(wrapped));
        lb_text->move(margin, y);
    }
}

void updateDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background image is stretched over the whole dialog, border included.
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/image/background")));
}

// A press on a free area (the dialog itself or the current page) drags the dialog.
void updateDlg::mousePressEvent(QMouseEvent* event)
{
    QWidget* under = childAt(event->pos());
    // Only a left press on no child or on the page itself drags; if startSystemMove fails, the
    // press gets the normal handling.
    if (event->button() == Qt::LeftButton && (!under || under == stack->currentWidget())
        && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

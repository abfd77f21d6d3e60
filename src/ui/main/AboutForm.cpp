/*
 * Builds the about dialog in code: an icon, two lines in a bold italic serif, an underlined
 * address label, the product title and an OK button in a fixed-size grid. The same dialog is the
 * start-up splash through showAsSplash, which hides OK, centres the dialog and forces it to paint
 * before the event loop runs. A click on the address label is caught by the dialog's own event
 * filter and passed to laWebClick, which opens the label's text through the platform shell. Escape
 * closes the dialog in either form.
 */
#include "ui/main/AboutForm.h"

#include "ui/main/DesignScale.h"

#include "platform/Shell.h"
#include "ui/main/ToolIcons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

QFont makerFont(const QString &family, bool serif)
{
    QFont font(family);
    // The style hint lets Qt pick a similar family when the named one is not installed.
    font.setStyleHint(serif ? QFont::Serif : QFont::TypeWriter);
    // 13 pixels at 96 dpi, and as much larger as the system font is.
    font.setPixelSize(qRound(13 * qMax(1.0, QApplication::font().pointSizeF() / 9.0)));
    return font;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Velmora"));
    // A fixed border with a caption but no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    // The 32 is a design size scaled for this widget's screen; the label is fixed to the pixmap's
    // size.
    const int iconSize = DesignScale::px(this, 32);
    imgIcon->setPixmap(ToolIcons::appIcon().pixmap(iconSize, iconSize));
    imgIcon->setFixedSize(iconSize, iconSize);

    QFont serif = makerFont(QStringLiteral("Times New Roman"), true);
    serif.setBold(true);
    serif.setItalic(true);
    Label1 = new QLabel(QStringLiteral("Brantle Software"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(serif);
    Label1->setStyleSheet(QStringLiteral("color: navy"));
    Label2 = new QLabel(QStringLiteral("Harrogate, England"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(serif);
    Label2->setStyleSheet(QStringLiteral("color: red"));

    QFont mono = makerFont(QStringLiteral("Courier New"), false);
    mono.setUnderline(true);
    laWeb = new QLabel(QStringLiteral("brantle.example"), this);
    laWeb->setObjectName(QStringLiteral("laWeb"));
    laWeb->setFont(mono);
    laWeb->setStyleSheet(QStringLiteral("color: navy"));
    laWeb->setCursor(Qt::PointingHandCursor);
    laWeb->setToolTip(QStringLiteral("http://brantle.example"));
    // A QLabel emits no click signal, so the dialog watches the label's mouse events itself.
    laWeb->installEventFilter(this);

    auto *title = new QLabel(QStringLiteral("Velmora - Management Console 1.0"), this);
    title->setObjectName(QStringLiteral("laProduct"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setHorizontalSpacing(12);
    // The icon spans rows 0–2 of column 0; the text column takes all the stretch, and OK spans
    // both columns on row 4, aligned right.
    layout->addWidget(imgIcon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(laWeb, 2, 1);
    layout->addWidget(title, 3, 1);
    layout->addWidget(btnOk, 4, 0, 1, 2, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // At least the designed 268 x 105.
    setMinimumSize(268, 105);
}

void TfrmAbout::showAsSplash()
{
    btnOk->hide();
    setModal(false);
    // Resizing after hiding OK means the centring below uses the smaller splash size.
    adjustSize();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
    // Painted now: the event loop does not run until start-up is over. A window
    // manager maps the window a moment later, so wait (briefly) to be exposed.
    QElapsedTimer waited;
    waited.start();
    // Events are processed in slices of at most 20 ms until the window is exposed or 500 ms have
    // passed; the repaint happens in either case.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    repaint();
    QApplication::processEvents();
}

void TfrmAbout::laWebClick()
{
    Shell::instance().openUrl(QUrl(QStringLiteral("http://%1").arg(laWeb->text())));
}

void TfrmAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Other keys still reach QDialog, so Enter presses the default OK button.
    QDialog::keyPressEvent(event);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts; returning true consumes it before the label sees it.
    if (watched == laWeb && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        laWebClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "platform/QtHelp.h"

#include <QKeyEvent>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QHBoxLayout>

// The pages live in a static library; its resources need an explicit start,
// made outside any namespace as Qt's macro requires.
static void initHelpResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

namespace {

// "context=page#anchor" lines; each window's issue adds its own lines.
QHash<int, QString> readContexts()
{
    initHelpResources();
    QHash<int, QString> map;
    QFile file(QStringLiteral(":/help/contexts.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        bool ok = false;
        const int context = line.left(eq).trimmed().toInt(&ok);
        if (ok)
            map.insert(context, line.mid(eq + 1).trimmed());
    }
    return map;
}

// Esc closes the help window, wherever its focus is, as it closes a dialog.
class CloseOnEscape : public QObject
{
public:
    explicit CloseOnEscape(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window->close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

// A window shown for the first time goes over the window it was asked from,
// frame and all on that window's screen. Before the first showing move()
// places the frame, whose size is not known yet: the anchor's is a fair guess.
void placeOver(QWidget *window, const QWidget *anchor)
{
    QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QMargins frame;
    if (anchor) {
        const QRect outer = anchor->frameGeometry(), inner = anchor->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    window->resize(window->size().boundedTo(area.size().shrunkBy(frame)));
    QRect outer(QPoint(), window->size().grownBy(frame));
    outer.moveCenter(anchor ? anchor->frameGeometry().center() : area.center());
    outer.moveLeft(qBound(area.left(), outer.left(), area.right() + 1 - outer.width()));
    outer.moveTop(qBound(area.top(), outer.top(), area.bottom() + 1 - outer.height()));
    window->move(outer.topLeft());
}

} // namespace

QUrl QtHelp::pageFor(int context)
{
    static const QHash<int, QString> contexts = readContexts();
    return QUrl(QStringLiteral("qrc:/help/") + contexts.value(context, QStringLiteral("index.html")));
}

void QtHelp::show(int context)
{
    initHelpResources();
    if (!m_window) {
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setWindowTitle(QStringLiteral("Velmora Help"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Help left open must not keep the program running after the console closed.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        m_browser = new QTextBrowser(window);
        m_browser->setObjectName(QStringLiteral("txtHelp"));
        m_browser->setOpenExternalLinks(true);
        auto *contents = new QPushButton(QStringLiteral("&Contents"), window);
        contents->setObjectName(QStringLiteral("btnContents"));
        auto *back = new QPushButton(QStringLiteral("&Back"), window);
        back->setObjectName(QStringLiteral("btnBack"));
        QObject::connect(contents, &QPushButton::clicked, m_browser, &QTextBrowser::home);
        QObject::connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        QObject::connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        back->setEnabled(false);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addStretch();
        auto *layout = new QVBoxLayout(window);
        layout->addLayout(buttons);
        layout->addWidget(m_browser);
        auto *escape = new CloseOnEscape(window);
        window->installEventFilter(escape);
        m_browser->installEventFilter(escape);
        window->resize(560, 480);
        m_browser->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
        m_window = window;
    }
    // A modal dialog blocks every window but its own: asked from one, the help
    // window becomes the dialog's, so its contents, links and Back still work.
    QWidget *owner = QApplication::activeModalWidget();
    if (owner == m_window)
        owner = m_window->parentWidget();
    // Closing deletes the window: one not visible has never been shown.
    const bool shown = m_window->isVisible();
    auto adopt = [](QWidget *window, QWidget *newOwner) {
        const QRect geometry = window->geometry();
        const bool visible = window->isVisible();
        window->setParent(newOwner, Qt::Window);
        // Only a window on the screen has a place to keep.
        if (visible) {
            window->setGeometry(geometry);
            window->show();
        }
    };
    if (m_window->parentWidget() != owner) {
        adopt(m_window, owner);
        // Handed back before the dialog goes, so the help stays open.
        if (auto *dialog = qobject_cast<QDialog *>(owner)) {
            QPointer<QWidget> window = m_window;
            QObject::connect(dialog, &QDialog::finished, window, [window, dialog, adopt] {
                if (window && window->parentWidget() == dialog)
                    adopt(window, nullptr);
            });
        }
    }
    m_browser->setSource(pageFor(context));
    if (!shown)
        placeOver(m_window, owner ? owner : QApplication::activeWindow());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

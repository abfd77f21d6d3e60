/*
 * Keeps named QActions, each with an optional rule and handler, and re-enables them whenever the
 * application falls idle. The constructor installs an event filter on the whole application that
 * starts a zero-interval single-shot timer on most events. Its timeout runs update, which enables
 * each action only if it has a handler and its rule holds, between the aboutToUpdate and updated
 * signals. Triggering an action repeats that check before calling the handler.
 */
#include "ui/main/ActionList.h"

#include "ui/main/ToolIcons.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>

ActionList::ActionList(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("actsMain"));
    // A zero timer fires once the queue has drained: that is "idle". Any other
    // event restarts it; timer events do not, so an idle program stays idle.
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &ActionList::update);
    QCoreApplication::instance()->installEventFilter(this);
}

QAction *ActionList::add(const QString &name, const QString &caption, const QString &hint,
                         const QKeySequence &shortcut, const QIcon &icon)
{
    // The list is the action's parent and so owns it. The action starts disabled until the first
    // idle update.
    auto *a = new QAction(icon, caption, this);
    a->setObjectName(name);
    a->setToolTip(ToolIcons::tipWithShortcut(hint, shortcut));
    a->setStatusTip(hint);
    a->setShortcut(shortcut);
    a->setEnabled(false);
    m_entries.insert(a, {});
    // The hash has no order, so m_order fixes the order of updates and name lookups. Only actions
    // listed here are ever enabled by update.
    m_order.append(a);
    connect(a, &QAction::triggered, this, [this, a] { run(a); });
    return a;
}

QAction *ActionList::action(const QString &name) const
{
    for (QAction *a : m_order)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void ActionList::setRule(QAction *action, Rule rule)
{
    m_entries[action].rule = std::move(rule);
}

void ActionList::setHandler(QAction *action, Handler handler)
{
    m_entries[action].handler = std::move(handler);
}

bool ActionList::hasHandler(QAction *action) const
{
    return bool(m_entries.value(action).handler);
}

bool ActionList::ruleHolds(QAction *action) const
{
    const Entry entry = m_entries.value(action);
    // An action with no rule is allowed whenever it has a handler.
    return !entry.rule || entry.rule();
}

void ActionList::update()
{
    // A rule that shows a message runs a modal loop, which falls idle again.
    if (m_updating)
        return;
    m_updating = true;
    emit aboutToUpdate();
    for (QAction *a : m_order)
        a->setEnabled(hasHandler(a) && ruleHolds(a));
    emit updated();
    m_updating = false;
}

void ActionList::run(QAction *action)
{
    // The check is repeated because state may have changed since the last idle pass, for instance
    // when the action is fired by its shortcut; the enabled state is refreshed as well.
    const bool allowed = hasHandler(action) && ruleHolds(action);
    action->setEnabled(allowed);
    if (allowed)
        m_entries.value(action).handler();
}

bool ActionList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::ActionChanged:
    case QEvent::DeferredDelete:
        break;
    default:
        if (!m_idle.isActive())
            m_idle.start();
    }
    return QObject::eventFilter(watched, event);
}

#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QTimer>

#include <functional>

class QAction;
class QIcon;

// A window's commands with their enabling rules. Rules are asked again each
// time the user interface falls idle and once more right before a command
// runs; a command runs only when its rule holds. A command without a handler
// yet (its window comes later) stays disabled, so nothing clickable is dead.
class ActionList : public QObject
{
    Q_OBJECT
public:
    using Rule = std::function<bool()>;
    using Handler = std::function<void()>;

    explicit ActionList(QObject *parent = nullptr);

    QAction *add(const QString &name, const QString &caption, const QString &hint, const QKeySequence &shortcut,
                 const QIcon &icon);
    QAction *action(const QString &name) const;
    const QList<QAction *> &actions() const { return m_order; }

    void setRule(QAction *action, Rule rule);
    void setHandler(QAction *action, Handler handler);
    bool hasHandler(QAction *action) const;
    // What the rule says now, whether or not the command can run yet.
    bool ruleHolds(QAction *action) const;

    // Asks every rule now.
    void update();

signals:
    // Around one pass over every rule, so that owners can ask costly
    // questions once per pass.
    void aboutToUpdate();
    void updated();

private:
    struct Entry
    {
        Rule rule;
        Handler handler;
    };
    void run(QAction *action);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QHash<QAction *, Entry> m_entries;
    QList<QAction *> m_order;
    QTimer m_idle;
    bool m_updating = false;
};

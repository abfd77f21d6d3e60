#pragma once

#include "platform/Messages.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QStringList>

// Records every message instead of showing it; questions and confirmations
// are answered from one script (Yes or OK when it runs out). Installed for its lifetime.
class ScriptedMessages : public Messages
{
public:
    struct Shown
    {
        QString kind; // "information", "warning", "error", "question", "confirm"
        QString title;
        QString text;
    };

    ScriptedMessages() { Messages::setInstance(this); }
    ~ScriptedMessages() override { Messages::setInstance(nullptr); }

    void information(const QString &title, const QString &text) override { shown.append({"information", title, text}); }
    void warning(const QString &title, const QString &text) override { shown.append({"warning", title, text}); }
    void error(const QString &title, const QString &text) override { shown.append({"error", title, text}); }
    bool question(const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;

    QList<bool> answers;  // consumed front first
    QList<Shown> shown;

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.back().text; }
    void clear() { shown.clear(); }

private:
    bool answer(const QString &kind, const QString &title, const QString &text);
};

// Records the cursor each message box would have been shown over.
struct CursorAtMessage : ScriptedMessages
{
    void warning(const QString &title, const QString &text) override
    {
        record();
        ScriptedMessages::warning(title, text);
    }
    void error(const QString &title, const QString &text) override
    {
        record();
        ScriptedMessages::error(title, text);
    }
    void record()
    {
        const QCursor *c = QGuiApplication::overrideCursor();
        cursors << (c ? c->shape() : Qt::ArrowCursor);
    }
    QList<Qt::CursorShape> cursors;
};

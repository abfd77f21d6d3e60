#include "ScriptedMessages.h"

bool ScriptedMessages::question(const QString &title, const QString &text)
{
    shown.append({"question", title, text});
    return answers.isEmpty() ? true : answers.takeFirst();
}

bool ScriptedMessages::confirm(const QString &title, const QString &text)
{
    shown.append({"confirm", title, text});
    return answers.isEmpty() ? true : answers.takeFirst();
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

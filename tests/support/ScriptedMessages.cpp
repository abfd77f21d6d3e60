/*
 * Question and confirm both go through answer, which records the message as shown and takes the
 * next scripted answer from the front, or true once the script is empty.
 */
#include "ScriptedMessages.h"

bool ScriptedMessages::question(const QString &title, const QString &text)
{
    return answer("question", title, text);
}

bool ScriptedMessages::confirm(const QString &title, const QString &text)
{
    return answer("confirm", title, text);
}

bool ScriptedMessages::answer(const QString &kind, const QString &title, const QString &text)
{
    shown.append({kind, title, text});
    return answers.isEmpty() ? true : answers.takeFirst();
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

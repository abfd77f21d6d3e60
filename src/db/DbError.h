#pragma once

#include <QString>
#include <exception>
#include <functional>

class QSqlError;

// A failure of the database or of the access layer. Carries the engine's own
// text, which the data module shows to the user unchanged.
class DbError : public std::exception
{
public:
    explicit DbError(QString text, QString nativeCode = {});
    static DbError fromSql(const QSqlError &error, const QString &context = {});

    const QString &text() const noexcept { return m_text; }
    const QString &nativeCode() const noexcept { return m_nativeCode; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QString m_nativeCode;
    QByteArray m_utf8;
};

// Silent refusal: an event handler throws it to stop the operation in progress
// (a post, an insert, a delete) after it has shown its own message, or none.
class Abort : public std::exception
{
public:
    Abort() = default;
    // A refusal raised inside a save's transaction keeps its message until the
    // save is undone, so no lock is held while the user reads it.
    explicit Abort(std::function<void()> show) : afterUndo(std::move(show)) {}
    // Marks a refusal whose reason the user was shown already.
    static Abort told()
    {
        Abort a;
        a.wasTold = true;
        return a;
    }
    std::function<void()> afterUndo;
    bool wasTold = false; // set too once afterUndo has run
    const char *what() const noexcept override { return "operation aborted"; }
};

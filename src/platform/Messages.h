#pragma once

#include <QString>

// Every message box the program shows goes through here, so tests can read
// what was said and answer questions without a modal window.
class Messages
{
public:
    virtual ~Messages() = default;
    virtual void information(const QString &title, const QString &text) = 0; // what was done
    virtual void warning(const QString &title, const QString &text) = 0;
    virtual void error(const QString &title, const QString &text) = 0;
    virtual bool question(const QString &title, const QString &text) = 0; // Yes answers true
    // An action the user may call off: OK and Cancel, OK answers true.
    virtual bool confirm(const QString &title, const QString &text) = 0;

    // The installed implementation; a console one until the UI installs its own.
    static Messages &instance();
    // Installs an implementation (not owned); nullptr restores the console one.
    static void setInstance(Messages *messages);
};

// Application-wide texts that the data layer puts into message titles.
namespace AppInfo {
inline const QString title() { return QStringLiteral("Velmora"); }
inline const QString mainCaption() { return QStringLiteral("Velmora - Management Console 1.0"); }
} // namespace AppInfo

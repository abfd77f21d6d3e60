#pragma once

#include <QSettings>
#include <QTemporaryDir>

// Per-user settings go to a throwaway folder while this lives, so a test never
// touches the developer's own.
class SettingsSandbox
{
public:
    SettingsSandbox()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

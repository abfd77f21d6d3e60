#pragma once

#include "platform/Keyring.h"

// The keyring through QtKeychain (the Secret Service on Linux), under the service
// "Velmora". Its jobs answer by signal; each call waits for the answer in a local
// event loop that lets the windows repaint but takes no input, and gives up after
// `timeoutMs` (a locked keyring may ask the user for its password meanwhile).
// Never falls back to a plain-text file.
class QtKeyring : public Keyring
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit QtKeyring(int timeoutMs = kDefaultTimeoutMs) : m_timeoutMs(timeoutMs) {}

    bool store(const QString &key, const QString &secret, QString *why) override;
    bool read(const QString &key, QString *secret, QString *why) override;
    bool remove(const QString &key, QString *why) override;

private:
    int m_timeoutMs;
};

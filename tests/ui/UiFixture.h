#pragma once

#include "ScriptedMessages.h"
#include "ScriptedPlatform.h"
#include "TestDb.h"

#include "settings/RegisterUnt.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

// Every seam scripted, the per-user store emptied and one fresh SQLite
// database per test.
class UiTest : public ::testing::Test
{
protected:
    UiTest() { clearSettings(); }
    ~UiTest() override { clearSettings(); }

    static void clearSettings()
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brantle"), QStringLiteral("Velmora"));
        store.clear();
        store.sync();
    }

    static void storeConnections(const QStringList &entries)
    {
        QStringList list = entries;
        WriteConnections(&list);
    }

    // A login as the user would do it: choose the connection (when named),
    // type the name and password, press OK if it can be pressed.
    static ScriptedDialogs::Step login(const QString &userName, const QString &connection = {},
                                       const QString &password = {})
    {
        return [=](QDialog &dialog) {
            EXPECT_EQ(dialog.objectName(), "frmLogin");
            auto *connects = dialog.findChild<QComboBox *>("cmbConnects");
            if (!connection.isEmpty())
                connects->setCurrentIndex(connects->findText(connection));
            auto *name = dialog.findChild<QLineEdit *>("edName");
            name->clear();
            QTest::keyClicks(name, userName);
            dialog.findChild<QLineEdit *>("edPassword")->setText(password);
            dialog.findChild<QPushButton *>("btnOk")->click();
            return dialog.result();
        };
    }

    static ScriptedDialogs::Step cancel()
    {
        return [](QDialog &dialog) {
            dialog.findChild<QPushButton *>("btnCancel")->click();
            return dialog.result();
        };
    }

    // The next control Tab reaches: the parts of a compound control and
    // widgets that take no focus are passed over.
    static QWidget *nextTab(QWidget *from)
    {
        QWidget *w = from->nextInFocusChain();
        while (w != from && (w->focusPolicy() == Qt::NoFocus || from->isAncestorOf(w)))
            w = w->nextInFocusChain();
        return w;
    }

    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    ScriptedConnectionEditor editor;
    ScriptedFileDialogs files;
    ScriptedShell shell;
    ScriptedHelp help;
    TestDb db{Engine::SQLite};
};

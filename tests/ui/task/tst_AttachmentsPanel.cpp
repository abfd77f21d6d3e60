/*
 * Tests the attachments panel against a real database, with file dialogs, shell opening and
 * message boxes scripted, so each test queues answers first and then inspects the captions, paths
 * and texts those fixtures recorded. SetUp builds one project, group, part and task chain,
 * installs the Qt icon provider and spies on the pageShown and pageActivated signals. Tests write
 * ATTACHMENTS rows directly, load a group, part or task list into ShowAttachments, then drive
 * attach, open, save and remove, checking both the list widget and the stored rows. A last plain
 * test checks the open-or-save choice dialog on its own.
 */
#include "data/DataFixture.h"

#include "ScriptedPlatform.h"
#include "platform/QtFileIcons.h"
#include "ui/task/AttachOperForm.h"
#include "ui/task/AttachmentsPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The panel alone on a real database, with the desktop scripted.
class AttachmentsPanelTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // DataTest::SetUp may skip this engine or fail; returning here avoids building a panel on
        // a database that is not usable.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The icon instance is installed before the panel is constructed and its icons are
        // initialised.
        FileIcons::setInstance(&icons);
        groupId = group(project());
        partId = part(groupId);
        taskId = task(partId);
        panel = std::make_unique<AttachmentsPanel>(dm);
        panel->setWindowTitle("Velmora");
        panel->InitAttachmentIcons();
        panel->resize(400, 200);
        // The spies are created last, so they count only signals emitted by the tests themselves
        // and not by construction.
        shown = std::make_unique<QSignalSpy>(panel.get(), &AttachmentsPanel::pageShown);
        activated = std::make_unique<QSignalSpy>(panel.get(), &AttachmentsPanel::pageActivated);
    }
    void TearDown() override
    {
        // The panel is destroyed first, while the icon instance and the database are still in
        // place; clearing the instance afterwards stops the global from pointing at this fixture's
        // icons once the fixture is gone.
        panel.reset();
        FileIcons::setInstance(nullptr);
        DataTest::TearDown();
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        // The file is written to a real path in the database folder, and that path is what tests
        // queue as a file dialog answer. A failed open is recorded as a non-fatal failure, and the
        // path is still returned.
        const QString path = QDir(db().folder()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // An attachment stored under any name, as another console might have.
    int stored(int task, const QString &name, const QByteArray &bytes = "contents")
    {
        // The insert bypasses the panel, so names the panel would never produce (folders, parent
        // steps, empty names, control characters) can be stored. It returns the new ATM_ID.
        return int(sql().executeInsert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, :N, :B)",
                                       {task, name, bytes}, "ATM_ID"));
    }
    QStringList captions() const
    {
        // The texts come back in display order, so comparing them checks the sorting as well as
        // the content.
        QStringList out;
        for (int i = 0; i < panel->AttachView->count(); ++i)
            out << panel->AttachView->item(i)->text();
        return out;
    }
    void select(const QString &caption)
    {
        const auto found = panel->AttachView->findItems(caption, Qt::MatchExactly);
        // Exactly one item must carry the caption. A failed ASSERT returns only from this helper,
        // and the calling test goes on.
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        panel->AttachView->setCurrentItem(found.first());
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        // A missing file yields a marker that equals no expected contents, not empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // This reads the argument of the latest pageShown, so it gives the page's current visibility;
    // no emission at all counts as hidden.
    bool lastShown() const { return !shown->isEmpty() && shown->last().first().toBool(); }

    QtFileIcons icons;
    ScriptedFileDialogs fileDialogs;
    ScriptedShell shell;
    ScriptedDialogs dialogs;
    std::unique_ptr<AttachmentsPanel> panel;
    std::unique_ptr<QSignalSpy> shown, activated;
    // These are the ids of the fixture's own chain; tests add further groups, parts and tasks
    // beside them.
    int groupId = 0, partId = 0, taskId = 0;
};

TEST_P(AttachmentsPanelTest, ListsGroupPartAndTaskEachOnceInCaseSensitiveOrder)
{
    // A group list gathers attachments from every task of every part below it.
    const int secondPart = part(groupId, "second");
    const int otherTask = task(secondPart);
    stored(taskId, "b.txt");
    // Names that differ only in case are two separate attachments.
    stored(taskId, "B.txt");
    stored(otherTask, "a.pdf");
    // The stored name carries a folder, but the expected captions list it as "c.doc".
    stored(otherTask, "folder/c.doc");
    // An attachment under an unrelated project must show up in no list.
    const int elsewhere = task(part(group(project("other"))));
    stored(elsewhere, "not-here.txt");

    auto sorted = [](QStringList names) {
        // The expected order uses localeAwareCompare, so the test does not fix whether "b.txt" or
        // "B.txt" comes first on a given locale.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
        return names;
    };

    panel->ShowAttachments(dm.OpenGroupAttachments(groupId));
    EXPECT_EQ(captions(), sorted({"a.pdf", "b.txt", "B.txt", "c.doc"}));
    EXPECT_TRUE(lastShown());

    panel->ShowAttachments(dm.OpenPartAttachments(secondPart));
    EXPECT_EQ(captions(), sorted({"a.pdf", "c.doc"}));

    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    EXPECT_EQ(captions(), sorted({"b.txt", "B.txt"}));
    // indexOf is case-sensitive, so two different indexes show that both case variants are
    // separate rows.
    EXPECT_NE(captions().indexOf("b.txt"), captions().indexOf("B.txt"));
}

TEST_P(AttachmentsPanelTest, NothingToListHidesThePage)
{
    // An empty list emits pageShown(false). Later, a null list clears the view and also hides the
    // page.
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    EXPECT_EQ(panel->AttachView->count(), 0);
    EXPECT_FALSE(lastShown());

    stored(taskId, "x.txt");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    EXPECT_TRUE(lastShown());
    panel->ShowAttachments(nullptr);
    EXPECT_EQ(panel->AttachView->count(), 0);
    EXPECT_FALSE(lastShown());
}

TEST_P(AttachmentsPanelTest, AttachingAddsTheEntryAtItsPlaceSelectedAndShowsThePage)
{
    stored(taskId, "a.txt");
    stored(taskId, "c.txt");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));

    // b.txt falls between a.txt and c.txt, so it must be inserted at its sorted place, not
    // appended.
    fileDialogs.answers << file("b.txt", "new bytes");
    panel->AttachFile(taskId);
    EXPECT_EQ(fileDialogs.captions.last(), "Attach file");
    EXPECT_EQ(captions(), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(panel->selectedCaption(), "b.txt");
    // The newest row has the largest ATM_ID, so the selection must be the row just inserted.
    EXPECT_EQ(panel->selectedId(), count("select max(ATM_ID) from ATTACHMENTS"));
    EXPECT_TRUE(lastShown());
    // The spy has counted since SetUp, and ShowAttachments above emitted no activation, so exactly
    // one pageActivated comes from the attach.
    EXPECT_EQ(activated->size(), 1);
    EXPECT_EQ(value("select ATM_BLOB from ATTACHMENTS where ATM_ID=:I", {panel->selectedId()}).toByteArray(), "new bytes");
}

TEST_P(AttachmentsPanelTest, AttachFailuresAddNoEntry)
{
    const QString folder = QDir(db().folder()).filePath("a-folder");
    QDir().mkpath(folder);
    // The two failing choices are a path never created and a folder. Each must give the same error
    // text.
    for (const QString &bad : {QDir(db().folder()).filePath("vanished.txt"), folder}) {
        // Clearing the messages on each pass makes last() belong to this attempt alone.
        messages.clear();
        fileDialogs.answers << bad;
        panel->AttachFile(taskId);
        EXPECT_EQ(messages.last(), "Failed to attach the file!") << bad.toStdString();
        EXPECT_EQ(messages.shown.last().kind, "error");
    }
    EXPECT_EQ(panel->AttachView->count(), 0);
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);

    panel->AttachFile(taskId); // cancelled
    EXPECT_EQ(panel->AttachView->count(), 0);
}

TEST_P(AttachmentsPanelTest, OpenWritesACopyInTheTemporaryFolderAndOpensIt)
{
    const int id = stored(taskId, "open-me.txt", "open contents");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    select("open-me.txt");
    // The copy is named by the caption and written straight into QDir::tempPath(). The test
    // removes it afterwards, since the temp folder outlives the run.
    panel->cmdOpenClick();
    ASSERT_EQ(shell.opened.size(), 1);
    const QString path = shell.opened.first().toLocalFile();
    EXPECT_EQ(path, QDir(QDir::tempPath()).filePath("open-me.txt"));
    EXPECT_EQ(contents(path), "open contents");
    QFile::remove(path);
    EXPECT_NE(id, 0);
}

TEST_P(AttachmentsPanelTest, AFileNoProgramOpensIsSaidAndSavedOnRequest)
{
    stored(taskId, "drawing.qqzz", "no program for this");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    select("drawing.qqzz");
    // The scripted shell now reports that nothing could open the file.
    shell.answer = false;

    // No: nothing more.
    messages.answers = {false};
    panel->cmdOpenClick();
    // The shell was still asked to open the copy; the question follows its refusal.
    ASSERT_EQ(shell.opened.size(), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "question");
    EXPECT_EQ(messages.shown[0].title, "Velmora");
    EXPECT_TRUE(messages.shown[0].text.startsWith("There is no program on this computer to open \"drawing.qqzz\"."))
        << messages.last().toStdString();
    // Declining the question shows no save dialog.
    EXPECT_TRUE(fileDialogs.captions.isEmpty());

    // Yes: the save dialog, proposing the name.
    const QString target = QDir(db().folder()).filePath("kept.qqzz");
    messages.answers = {true};
    fileDialogs.answers << target;
    panel->cmdOpenClick();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(fileDialogs.captions, QStringList{"Save attachment"});
    // The save dialog starts at a path whose file name is the attachment's name.
    EXPECT_EQ(QFileInfo(fileDialogs.startPaths.last()).fileName(), "drawing.qqzz");
    EXPECT_EQ(contents(target), "no program for this");

    // The desktop says so a moment later, when another entry is selected:
    // the question and the save are still about the file opened.
    stored(taskId, "other.txt", "other");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    select("drawing.qqzz");
    // With later set, the shell keeps its answer in pending instead of replying at once, so the
    // failure arrives after the call returns.
    shell.later = true;
    panel->cmdOpenClick();
    EXPECT_EQ(messages.shown.size(), 2) << "nothing is said before the desktop answers";
    // The selection changes before the answer comes. The question and the save that follow must
    // still be about drawing.qqzz, not about other.txt.
    select("other.txt");
    messages.answers = {true};
    fileDialogs.answers << QDir(db().folder()).filePath("later.qqzz");
    ASSERT_TRUE(shell.pending);
    shell.pending();
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_TRUE(messages.shown[2].text.contains("\"drawing.qqzz\"")) << messages.last().toStdString();
    EXPECT_EQ(QFileInfo(fileDialogs.startPaths.last()).fileName(), "drawing.qqzz");
    EXPECT_EQ(contents(QDir(db().folder()).filePath("later.qqzz")), "no program for this");

    // A panel gone meanwhile asks nothing.
    panel->cmdOpenClick();
    // The callback is copied before the panel is destroyed and then run. The message count staying
    // at 3 shows that a late answer reaches no destroyed panel.
    const std::function<void()> late = shell.pending;
    panel.reset();
    late();
    EXPECT_EQ(messages.shown.size(), 3);
    QFile::remove(shell.opened.first().toLocalFile());
}

TEST_P(AttachmentsPanelTest, HostileNamesAreWrittenInsideTheChosenFolder)
{
    // The five names are parent steps, Windows parent steps, an absolute path, a bare ".." and an
    // empty name.
    const char *names[] = {"../../escape.txt", "..\\..\\win.ini", "/etc/cron.d/job", "..", ""};
    for (const char *name : names)
        stored(taskId, name, QByteArray("from ") + name);
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    ASSERT_EQ(panel->AttachView->count(), 5);

    // Normalising the temp path lets it compare equal to QFileInfo::absolutePath of each copy.
    const QString temp = QDir(QDir::tempPath()).absolutePath();
    for (int i = 0; i < panel->AttachView->count(); ++i) {
        panel->AttachView->setCurrentRow(i);
        shell.opened.clear();
        panel->cmdOpenClick();
        ASSERT_EQ(shell.opened.size(), 1) << panel->selectedCaption().toStdString();
        const QFileInfo copy(shell.opened.first().toLocalFile());
        EXPECT_EQ(copy.absolutePath(), temp);
        EXPECT_TRUE(copy.exists());
        QFile::remove(copy.filePath());

        panel->SaveAttachment(panel->selectedId()); // cancelled: the proposal is what counts
        const QFileInfo proposed(fileDialogs.startPaths.last());
        EXPECT_FALSE(proposed.fileName().isEmpty());
        EXPECT_FALSE(proposed.fileName().contains(".."));
        // If cleanPath leaves the proposal unchanged, it holds no ".", ".." or doubled separators.
        EXPECT_EQ(QDir::cleanPath(proposed.filePath()), proposed.filePath());
    }
    // This checks that the first name did not climb above the temp folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath("../escape.txt")));
}

TEST_P(AttachmentsPanelTest, BidirectionalControlsAreNeitherShownNorWritten)
{
    // Read with its controls at work, the name ends in "exe.pdf".
    const QString spoofed = QString::fromUtf8("invoice\u202Efdp.exe");
    stored(taskId, spoofed, "MZ");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    // The caption and the tooltip both lose the control, so the list never shows the reversed
    // reading.
    EXPECT_EQ(captions(), QStringList{"invoicefdp.exe"});
    EXPECT_EQ(panel->AttachView->item(0)->toolTip(), "invoicefdp.exe");

    select("invoicefdp.exe");
    panel->cmdOpenClick();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(QFileInfo(shell.opened.first().toLocalFile()).fileName(), "invoicefdp.exe");
    QFile::remove(shell.opened.first().toLocalFile());
    panel->SaveAttachment(panel->selectedId()); // cancelled: the proposal is what counts
    EXPECT_EQ(QFileInfo(fileDialogs.startPaths.last()).fileName(), "invoicefdp.exe");

    messages.answers = {false};
    panel->RemoveAttachment();
    // The delete confirmation quotes the cleaned name too.
    EXPECT_EQ(messages.texts(), QStringList{"Delete the attachment \"invoicefdp.exe\"?"});

    // Just attached, the same.
    const QString path = file(QString::fromUtf8("report\u2067gpj.exe\u2069.txt"), "x");
    fileDialogs.answers << path;
    panel->AttachFile(taskId);
    EXPECT_TRUE(captions().contains("reportgpj.exe.txt")) << captions().join('|').toStdString();
}

TEST_P(AttachmentsPanelTest, SaveWritesWhereTheUserChooses)
{
    // The bytes include a NUL, so the length 9 is given explicitly; built from the literal alone,
    // the array would stop at the first NUL.
    stored(taskId, "save-me.bin", QByteArray("\0\1\2 bytes", 9));
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    select("save-me.bin");

    const QString target = QDir(db().folder()).filePath("chosen.bin");
    fileDialogs.answers << target;
    panel->cmdSaveClick();
    EXPECT_EQ(fileDialogs.captions.last(), "Save attachment");
    EXPECT_EQ(QFileInfo(fileDialogs.startPaths.last()).fileName(), "save-me.bin");
    EXPECT_EQ(contents(target), QByteArray("\0\1\2 bytes", 9));

    // A folder chosen as the file: the storage says why, nothing is written.
    fileDialogs.answers << db().folder();
    panel->cmdSaveClick();
    // The only message is the error from this second save; the first save said nothing.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.last().kind, "error");
}

TEST_P(AttachmentsPanelTest, AnAttachmentDeletedElsewhereOpensAndSavesNothingSilently)
{
    const int id = stored(taskId, "gone.txt");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    select("gone.txt");
    // The row is deleted after the list was loaded, so the selected item now names an attachment
    // that no longer exists.
    sql().execute("delete from ATTACHMENTS where ATM_ID=:I", {id});
    // Any leftover temp copy from an earlier run is removed, so the final existence check proves
    // that this open wrote nothing.
    QFile::remove(QDir(QDir::tempPath()).filePath("gone.txt"));

    panel->cmdOpenClick();
    const QString target = QDir(db().folder()).filePath("gone-copy.txt");
    fileDialogs.answers << target;
    panel->cmdSaveClick();
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(QDir(QDir::tempPath()).filePath("gone.txt")));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
}

TEST_P(AttachmentsPanelTest, EnterAndDoubleClickAskOpenOrSave)
{
    stored(taskId, "choose.txt", "chosen");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));

    // Nothing selected: no dialog.
    panel->AttachView->clearSelection();
    // Clearing the selection can leave a current item, so the current item is cleared too and
    // Return has nothing to act on.
    panel->AttachView->setCurrentItem(nullptr);
    QTest::keyClick(panel->AttachView, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    select("choose.txt");
    // Each queued step drives the next modal dialog. This one checks that Open is preselected and
    // then cancels, so nothing is opened.
    dialogs.steps << [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Attachment");
        EXPECT_TRUE(d.findChild<QRadioButton *>("rbOpen")->isChecked());
        d.findChild<QPushButton *>("btnCancel")->click();
        return d.result();
    };
    QTest::keyClick(panel->AttachView, Qt::Key_Return);
    // The recorded entry is the dialog's object name.
    EXPECT_EQ(dialogs.shown, QStringList{"frmAttachOper"});
    EXPECT_TRUE(shell.opened.isEmpty());

    dialogs.steps << [](QDialog &d) {
        d.findChild<QPushButton *>("btnOk")->click();
        return d.result();
    };
    // Mouse clicks need item geometry, which the view has only once it is shown and exposed.
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    const QRect at = panel->AttachView->visualItemRect(panel->AttachView->currentItem());
    // A double click is a click followed by the second press.
    QTest::mouseClick(panel->AttachView->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(panel->AttachView->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(dialogs.shown.size(), 2);
    ASSERT_EQ(shell.opened.size(), 1);
    QFile::remove(shell.opened.first().toLocalFile());

    const QString target = QDir(db().folder()).filePath("via-dialog.txt");
    fileDialogs.answers << target;
    dialogs.steps << [](QDialog &d) {
        d.findChild<QRadioButton *>("rbSave")->click();
        d.findChild<QPushButton *>("btnOk")->click();
        return d.result();
    };
    // Calling the slot directly, with Save chosen in the dialog, writes the attachment to the path
    // the file dialog returns.
    panel->AttachViewDblClick();
    EXPECT_EQ(contents(target), "chosen");
}

TEST_P(AttachmentsPanelTest, MenuEnablingAndIconSizes)
{
    stored(taskId, "a.txt");
    stored(taskId, "b.pdf");
    stored(taskId, "c.png");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    const QList<QAction *> entries = panel->mnuAttachments->actions();
    // The menu holds exactly these four actions, in this order.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0], panel->cmdOpen);
    EXPECT_EQ(entries[1], panel->cmdSave);
    EXPECT_EQ(entries[2], panel->cmdLarge);
    EXPECT_EQ(entries[3], panel->cmdSmall);

    panel->AttachView->clearSelection();
    // The popup handler sets enabling from the selection: Open and Save need a selected item,
    // while the icon sizes are always available.
    panel->mnuAttachmentsPopup();
    EXPECT_FALSE(panel->cmdOpen->isEnabled());
    EXPECT_FALSE(panel->cmdSave->isEnabled());
    EXPECT_TRUE(panel->cmdLarge->isEnabled());
    EXPECT_TRUE(panel->cmdSmall->isEnabled());
    // A disabled QAction ignores trigger(), so no open reaches the shell.
    panel->cmdOpen->trigger(); // disabled: nothing happens
    EXPECT_TRUE(shell.opened.isEmpty());
    select("b.pdf");
    panel->mnuAttachmentsPopup();
    EXPECT_TRUE(panel->cmdOpen->isEnabled());
    EXPECT_TRUE(panel->cmdSave->isEnabled());

    // Each item's icon is rendered at the provider's pixmap size and compared with that pixmap. A
    // wrong size or a wrong type's icon both fail.
    auto iconsAre = [&](bool large) {
        for (int i = 0; i < panel->AttachView->count(); ++i) {
            QListWidgetItem *item = panel->AttachView->item(i);
            const QPixmap expected = icons.icon(icons.indexOf(item->text()), large);
            EXPECT_EQ(item->icon().pixmap(expected.size()).toImage(), expected.toImage()) << item->text().toStdString();
        }
    };
    // Large icons are the default before any size is chosen.
    EXPECT_TRUE(panel->largeIcons());
    EXPECT_EQ(panel->AttachView->iconSize(), FileIcons::size(true));
    iconsAre(true);
    panel->cmdSmall->trigger();
    EXPECT_FALSE(panel->largeIcons());
    EXPECT_EQ(panel->AttachView->iconSize(), FileIcons::size(false));
    iconsAre(false);
    panel->cmdLarge->trigger();
    iconsAre(true);
}

TEST_P(AttachmentsPanelTest, RemoveAsksAndDeletesTheSelectedEntry)
{
    stored(taskId, "keep.txt");
    const int id = stored(taskId, "drop.txt");
    panel->ShowAttachments(dm.OpenTaskAttachments(taskId));
    select("drop.txt");

    // The first answer declines, so both entries stay; the second accepts and removes both the
    // item and its row.
    messages.answers << false;
    panel->RemoveAttachment();
    EXPECT_EQ(messages.last(), "Delete the attachment \"drop.txt\"?");
    EXPECT_EQ(captions(), QStringList({"drop.txt", "keep.txt"}));

    messages.answers << true;
    panel->RemoveAttachment();
    EXPECT_EQ(captions(), QStringList{"keep.txt"});
    EXPECT_EQ(count("select count(*) from ATTACHMENTS where ATM_ID=:I", {id}), 0);
}

// This instantiates every TEST_P above once for each engine the macro supplies.
VELMORA_INSTANTIATE_ENGINES(AttachmentsPanelTest);

// The form needs no database. It starts on Open, reports Save once that is clicked and rejects on
// Cancel; a newly built form is back on Open, so the choice is not carried between instances.
TEST(AttachOperForm, OpensWithOpenChosenAndReadsTheChoice)
{
    TfrmAttachOper form;
    EXPECT_EQ(form.objectName(), "frmAttachOper");
    EXPECT_EQ(form.windowTitle(), "Attachment");
    EXPECT_TRUE(form.rgrpOperation->title().isEmpty());
    EXPECT_EQ(form.rbOpen->text(), "&Open");
    EXPECT_EQ(form.rbSave->text(), "&Save");
    EXPECT_EQ(form.operation(), TfrmAttachOper::Open);
    form.rbSave->click();
    EXPECT_EQ(form.operation(), TfrmAttachOper::Save);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(TfrmAttachOper().operation(), TfrmAttachOper::Open);
}

} // namespace

/*
 * Exercises the data-aware widgets against a live database. The fixture seeds two bookings of
 * hours on one task, opens a people dataset as a lookup source and an hours dataset behind a
 * DataSource, and each test binds a model, edit box, lookup combo, grid, navigator or rich editor
 * to that source. Every control is added to one shown window so focus and keystrokes reach it.
 * ScriptedMessages records the texts the widgets show and hands out the answers scripted in
 * `answers`. The updateData handler writes the task id before a row is written, so rows typed by
 * hand pass the required checks.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"

#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "rtf/Rtf.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DbDatePicker.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbLookupCombo.h"
#include "ui/widgets/DbNavigator.h"
#include "ui/widgets/DbRichEdit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An hours table with a day, a number, a text and a lookup of people, bound
// to a window with every kind of control.
class DataWidgetsTest : public ConnectedTest
{
protected:
    void SetUp() override
    {
        // When the base setup skipped the test or failed fatally, nothing below may touch the
        // connection.
        ConnectedTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Command cmd(conn);
        // executeInsert returns the new key from the column named last; the person keys are kept
        // so handlers and expectations can compare by id.
        anna = int(cmd.executeInsert("insert into PERSONS (PRN_NAME) values ('ANNA')", {}, "PRN_ID"));
        bob = int(cmd.executeInsert("insert into PERSONS (PRN_NAME) values ('BOB')", {}, "PRN_ID"));
        // A task needs a part, a part a group and a group a project, so the whole chain is
        // inserted just to obtain taskId.
        const auto prj = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID");
        const auto grp = cmd.executeInsert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {prj}, "GRP_ID");
        const auto prt = cmd.executeInsert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {grp}, "PRT_ID");
        taskId = int(cmd.executeInsert("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'x')", {prt}, "TSK_ID"));
        // book reads taskId, so it runs only after the task exists. Row 0 holds 2 hours for the
        // first person, note "first"; row 1 holds 3.5 hours for the second, note "second". The
        // tests below assert these values.
        book(QDate(2026, 5, 1), 2, anna, "first");
        book(QDate(2026, 5, 2), 3.5, bob, "second");

        people.setTableName("PERSONS", "PRN_NAME");
        people.open();
        hours.setSql("select HOR_ID, HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE from HOURS order by HOR_ID");
        // With the three id columns hidden and the lookup added, the model test expects exactly
        // four columns: Day, Hours, Person, Notes.
        hours.defineField("HOR_ID")->visible = false;
        hours.defineField("HOR_DATE")->displayLabel = "Day";
        hours.defineField("HOR_TIME")->displayLabel = "Hours";
        // "Person" shows PRN_NAME of the people row whose PRN_ID equals HOR_PERSONID; the model
        // test writes a name into this column and expects the matching key stored.
        hours.defineLookupField("Person", "HOR_PERSONID", &people, "PRN_ID", "PRN_NAME", 30);
        hours.defineField("HOR_NOTE")->displayLabel = "Notes";
        hours.defineField("HOR_PERSONID")->visible = false;
        hours.defineField("HOR_TASKID")->visible = false;
        // Every data column is required, so a new row can only be posted once person, day and task
        // are filled by the handlers below and hours and notes by the test.
        for (const char *f : {"HOR_DATE", "HOR_TIME", "HOR_NOTE", "HOR_PERSONID", "HOR_TASKID"})
            hours.fieldByName(f)->required = true;
        // Fills defaults on each appended row; this is why an appended row shows the first person
        // and why the keyboard test can Tab past Person.
        hours.afterInsert = [this](Dataset &ds) {
            ds.fieldByName("HOR_PERSONID")->setValue(anna);
            ds.fieldByName("HOR_DATE")->setValue(QDate(2026, 5, 3));
        };
        hours.open();
        source.setDataset(&hours);
        // As the timesheet pane does: the row gets its task before it is written.
        QObject::connect(&source, &DataSource::updateData, [this] {
            hours.fieldByName("HOR_TASKID")->setValue(taskId);
        });
    }

    // Writes straight through Command, bypassing the datasets; the row is only seen by hours if it
    // is inserted before hours opens or requeries.
    void book(const QDate &day, double h, int person, const QString &note)
    {
        Command(conn).execute("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) "
                              "values (:T, :D, :H, :P, :N)",
                              {taskId, day, h, person, note});
    }
    // Reads one value back from the database, so tests check what was really written, not what the
    // dataset holds.
    int stored(const QString &sql, const QVariantList &values = {})
    {
        return Command(conn).selectValue(sql, values).toInt();
    }
    // A window the controls live in, shown so focus and keys work offscreen.
    template <typename W>
    W *show(W *w)
    {
        // window already has its layout from the constructor, so layout() is not null here.
        window.layout()->addWidget(w);
        window.show();
        // The widget shown last takes focus; tests that need focus elsewhere call setFocus again.
        w->setFocus();
        QApplication::processEvents();
        return w;
    }
    // Keys go where the focus is, as a user's do: a cell editor once one opened.
    static void typeKeys(const QString &text)
    {
        // focusWidget is read again for each key, so once a key opens a cell editor the following
        // keys go into it. Only Latin-1 text can be typed this way.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void typeKey(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents(); // an editor closes on Enter a moment later
    }
    // A layout built with the window as parent is installed on it and owned by it.
    void SetUpWindow() { new QVBoxLayout(&window); }

    ScriptedMessages messages;
    // Declared before hours, whose lookup field points at it; members are destroyed in reverse
    // order, so hours goes first.
    Dataset people{&conn, "People"};
    Dataset hours{&conn, "Hours"};
    DataSource source;
    QWidget window;
    // Filled in SetUp from the inserted keys.
    int anna = 0, bob = 0, taskId = 0;

public:
    // The layout is made here, before SetUp runs, so show can add widgets in any test.
    DataWidgetsTest() { SetUpWindow(); }
};

TEST_P(DataWidgetsTest, ModelFollowsTheDatasetThroughEveryChange)
{
    DatasetModel model;
    // In Fatal mode the tester checks every signal and index the model produces through all the
    // changes below and aborts the test at the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setDataSource(&source);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Day");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Hours");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Person");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Notes");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "BOB");
    EXPECT_DOUBLE_EQ(model.data(model.index(1, 1), Qt::EditRole).toDouble(), 3.5);
    // The vertical header shows a state indicator per row; with nothing edited it is the Browse
    // one.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), DatasetModel::indicator(int(Dataset::State::Browse)));

    // A cell write moves to the row, edits and shows the pending value.
    ASSERT_TRUE(model.setData(model.index(1, 1), "4.25"));
    EXPECT_EQ(hours.recNo(), 1);
    EXPECT_EQ(hours.state(), Dataset::State::Edit);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), DatasetModel::indicator(int(Dataset::State::Edit)));
    // A name written into the lookup column is stored as the matching key; the query after post
    // checks the first person's id on the 4.25-hour row.
    ASSERT_TRUE(model.setData(model.index(1, 2), "ANNA"));
    EXPECT_NO_DB_ERROR(source.post());
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_TIME = 4.25 and HOR_PERSONID = :P", {anna}), 1);

    // afterInsert fills the person, so the appended third row already shows the first person's
    // name; cancel removes the row again.
    EXPECT_NO_DB_ERROR(hours.append());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "ANNA");
    EXPECT_NO_DB_ERROR(hours.cancel());
    EXPECT_EQ(model.rowCount(), 2);

    // After the post above both rows belong to the first person, so this filter still shows two
    // rows.
    hours.setFilter("HOR_PERSONID = " + QString::number(anna));
    hours.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    // Changing the filter while filtered applies at once: only the row noted "second" remains.
    hours.setFilter("HOR_NOTE = 'second'");
    EXPECT_EQ(model.rowCount(), 1);
    hours.setFiltered(false);
    // One row is removed; requery reads the table again and still finds one, so the deletion
    // reached the database.
    EXPECT_NO_DB_ERROR(hours.remove());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_NO_DB_ERROR(hours.requery());
    EXPECT_EQ(model.rowCount(), 1);
    // Closing empties the rows while the columns stay; only detaching the dataset from the source
    // drops them.
    hours.close();
    EXPECT_EQ(model.rowCount(), 0);
    source.setDataset(nullptr);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_P(DataWidgetsTest, ModelRefusesTextThatDoesNotFitAndReadOnlyColumns)
{
    DatasetModel model;
    model.setDataSource(&source);
    // Each case pairs typed text with the exact message expected: plain text is refused, and a
    // comma gets a hint to use a point.
    const struct
    {
        const char *typed;
        const char *says;
    } cases[] = {{"lots", "'lots' is not a valid number for Hours."},
                 {"1,5", "'1,5' is not a valid number for Hours: use a point for the decimals."}};
    for (const auto &c : cases) {
        messages.clear();
        // A refused write returns false, shows one message and leaves the field at its stored 2.0.
        EXPECT_FALSE(model.setData(model.index(0, 1), QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(messages.last(), c.says);
        EXPECT_DOUBLE_EQ(hours.fieldByName("HOR_TIME")->asFloat(), 2.0);
    }
    // A name that matches no people row is refused and the key stays unchanged.
    EXPECT_FALSE(model.setData(model.index(0, 2), "NOBODY"));
    EXPECT_EQ(hours.fieldByName("HOR_PERSONID")->asInteger(), anna);

    // A read-only column affects only itself: column 3 stays editable until the whole dataset is
    // made read-only.
    model.setColumnReadOnly(2, true);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    // The dataset is returned to Browse before it is made read-only.
    hours.cancel();
    hours.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
}

TEST_P(DataWidgetsTest, EditWritesOnLeavingAndRefusesBadInput)
{
    auto *edit = show(new DbEdit);
    auto *other = show(new QLineEdit);
    edit->setDataSource(&source);
    edit->setDataField("HOR_TIME");
    // The stored 2.0 is shown without decimals.
    EXPECT_EQ(edit->text(), "2");

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "7.5");
    EXPECT_EQ(hours.state(), Dataset::State::Edit);
    // Typing starts an edit at once, but the field only takes the text when focus leaves the box.
    EXPECT_DOUBLE_EQ(hours.fieldByName("HOR_TIME")->asFloat(), 2.0) << "the value waits for the box to be left";
    other->setFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(hours.fieldByName("HOR_TIME")->asFloat(), 7.5);
    EXPECT_NO_DB_ERROR(source.post());
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_TIME = 7.5"), 1);

    // Text, a comma, a value its check refuses: a message, the stored value back, nothing written.
    edit->check = [](const QVariant &v) { return v.toDouble() > 24 ? QString("At most 24.") : QString(); };
    // "abc" is not a number, "1,5" uses a comma, and "25" passes as a number but fails the check
    // above 24.
    for (const char *typed : {"abc", "1,5", "25"}) {
        messages.clear();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // The spy is created after typing, so it counts only the refusal raised on leaving the
        // box.
        QSignalSpy refused(edit, &DbEdit::refused);
        other->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(refused.count(), 1) << typed;
        EXPECT_EQ(messages.shown.size(), 1) << typed;
        // Each refusal ends the edit: the dataset is back in Browse and the box shows the stored
        // 7.5 again.
        EXPECT_EQ(hours.state(), Dataset::State::Browse) << typed;
        EXPECT_EQ(edit->text(), "7.5") << typed;
    }
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_TIME = 7.5"), 1);

    // Saving through the data source takes what the box still holds.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "6");
    // The box still has focus, yet the post writes 6: the data source collects the box's text
    // before writing.
    EXPECT_NO_DB_ERROR(source.post());
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_TIME = 6"), 1);

    // A read-only box starts no edit.
    edit->setReadOnly(true);
    // Typing into a read-only box leaves the dataset in Browse.
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(hours.state(), Dataset::State::Browse);
}

TEST_P(DataWidgetsTest, LookupShowsNamesWritesKeysAndHonoursReadOnly)
{
    auto *combo = show(new DbLookupCombo);
    combo->setListSource(&people, "PRN_ID", "PRN_NAME");
    combo->setDataSource(&source);
    combo->setDataField("HOR_PERSONID");
    // The list holds the two seeded people; the current text follows the current hours row as it
    // moves.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "ANNA");
    hours.next();
    EXPECT_EQ(combo->currentText(), "BOB");

    // Up from the second person selects the first and writes that key at once, starting an edit.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(hours.state(), Dataset::State::Edit);
    EXPECT_EQ(hours.fieldByName("HOR_PERSONID")->asInteger(), anna);
    hours.cancel();
    EXPECT_EQ(combo->currentText(), "BOB");

    QSignalSpy deletes(combo, &DbLookupCombo::deletePressed);
    // Delete only emits deletePressed; clearing the value is done by writeKey with a null key,
    // which leaves no item selected.
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_TRUE(combo->writeKey(QVariant()));
    EXPECT_EQ(combo->currentIndex(), -1);
    hours.cancel();

    // A read-only combo ignores both Up and Delete: the spy stays at one and no edit starts.
    combo->setReadOnly(true);
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(hours.state(), Dataset::State::Browse);
    EXPECT_EQ(combo->currentText(), "BOB");

    // A member added elsewhere shows once the list is read again.
    Command(conn).execute("insert into PERSONS (PRN_NAME) values ('CARL')");
    // The row was inserted behind the dataset's back; requerying people refreshes the combo to
    // three entries while keeping the selection.
    people.requery();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "BOB");
}

TEST_P(DataWidgetsTest, GridBooksARowWithTheKeyboardAlone)
{
    auto *grid = show(new DbGrid);
    grid->setDataSource(&source);
    grid->setFocus();
    // Insert starts a new row as the third and the grid's current row follows the dataset's
    // record.
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(hours.state(), Dataset::State::Insert);
    EXPECT_EQ(grid->currentIndex().row(), hours.recNo());
    EXPECT_EQ(grid->datasetModel()->rowCount(), 3);

    // Tab moves from Day to Hours; the typed keys open a cell editor, and typeKeys sends the rest
    // into it.
    QTest::keyClick(grid, Qt::Key_Tab); // to Hours
    typeKeys("6.5");
    typeKey(Qt::Key_Tab);
    // Person is skipped because afterInsert already set it; task and day come from the handlers
    // too.
    typeKey(Qt::Key_Tab); // past Person, to Notes
    typeKeys("booked");
    // The first Return closes the cell editor, the second posts the row; on failure the shown
    // messages are printed.
    typeKey(Qt::Key_Return); // the cell
    typeKey(Qt::Key_Return); // the row
    EXPECT_EQ(hours.state(), Dataset::State::Browse) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_TIME = 6.5 and HOR_NOTE = 'booked' and HOR_TASKID = :T "
                     "and HOR_PERSONID = :P",
                     {taskId, anna}),
              1);
}

TEST_P(DataWidgetsTest, GridKeepsARefusedRowAndAsksBeforeDeleting)
{
    auto *grid = show(new DbGrid);
    grid->setDataSource(&source);
    // Throwing Abort after a warning refuses the post; the grid must keep the row.
    hours.beforePost = [this](Dataset &ds) {
        if (ds.fieldByName("HOR_TIME")->asFloat() > 24) {
            messages.warning("t", "too much");
            throw Abort();
        }
    };
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 1), "30"));
    // Moving to row 1 tries to post row 0 with 30 hours; the refusal keeps both the dataset and
    // the grid on row 0, still in Edit.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QApplication::processEvents();
    EXPECT_EQ(messages.last(), "too much");
    EXPECT_EQ(hours.recNo(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(hours.state(), Dataset::State::Edit);
    // Escape cancels the edit and the cell shows the stored 2 again.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(hours.state(), Dataset::State::Browse);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2");

    // The answers are consumed in order: the first Ctrl+Delete is declined and deletes nothing,
    // the second is accepted.
    messages.answers = {false, true};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), "Delete record?");
    EXPECT_EQ(stored("select count(*) from HOURS"), 2);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(stored("select count(*) from HOURS"), 1);
    EXPECT_EQ(grid->model()->rowCount(), 1);

    grid->setReadOnly(true);
    // A read-only grid ignores Insert.
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(hours.state(), Dataset::State::Browse);
}

TEST_P(DataWidgetsTest, NavigatorButtonsFollowTheStateAndActThroughTheGrid)
{
    auto *grid = show(new DbGrid);
    auto *nav = show(new DbNavigator);
    grid->setDataSource(&source);
    nav->setDataSource(&source);
    nav->setGrid(grid);
    nav->setVisibleButtons(DbNavigator::Insert | DbNavigator::Delete | DbNavigator::Post | DbNavigator::Cancel);
    EXPECT_FALSE(nav->button(DbNavigator::First)->isVisibleTo(nav));
    // Builds one digit per button in the order Insert, Delete, Post, Cancel, so "1100" means only
    // Insert and Delete are enabled.
    auto enabled = [&] {
        QString s;
        for (auto b : {DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Post, DbNavigator::Cancel})
            s += nav->button(b)->isEnabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "1100");
    nav->button(DbNavigator::Insert)->click();
    EXPECT_EQ(hours.state(), Dataset::State::Insert);
    // While inserting all four are enabled; Cancel returns to "1100" and the new row is gone from
    // the grid.
    EXPECT_EQ(enabled(), "1111");
    nav->button(DbNavigator::Cancel)->click();
    EXPECT_EQ(enabled(), "1100");
    EXPECT_EQ(grid->model()->rowCount(), 2);

    nav->button(DbNavigator::Insert)->click();
    hours.fieldByName("HOR_TIME")->setValue(1);
    hours.fieldByName("HOR_NOTE")->setValue("via navigator");
    // Post goes through the data source, so updateData supplies the task id checked in the query.
    nav->button(DbNavigator::Post)->click();
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_NOTE = 'via navigator' and HOR_TASKID = :T", {taskId}), 1);

    messages.answers = {true};
    nav->button(DbNavigator::Delete)->click();
    EXPECT_EQ(messages.last(), "Delete record?");
    EXPECT_EQ(stored("select count(*) from HOURS where HOR_NOTE = 'via navigator'"), 0);

    // A read-only dataset disables every button once it is read again.
    hours.setReadOnly(true);
    hours.requery();
    EXPECT_EQ(enabled(), "0000");
    nav->setEnabled(false);
    // A disabled navigator runs no action and reports that with false.
    EXPECT_FALSE(nav->run(DbNavigator::Insert));
}

TEST_P(DataWidgetsTest, ControlsWaitWhileTheDatasetIsSuspended)
{
    auto *edit = show(new DbEdit);
    edit->setDataSource(&source);
    edit->setDataField("HOR_NOTE");
    DatasetModel model;
    model.setDataSource(&source);
    // While controls are disabled, changes to the dataset do not reach the bound box; enabling
    // them again updates both the box and the model.
    hours.disableControls();
    hours.edit();
    hours.fieldByName("HOR_NOTE")->setValue("quiet");
    EXPECT_EQ(edit->text(), "first");
    hours.enableControls();
    EXPECT_EQ(edit->text(), "quiet");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "quiet");
}

TEST_P(DataWidgetsTest, RichEditKeepsNotesAsRtfInABinaryField)
{
    // An empty byte array is stored as the notes, so the editor starts with an empty document.
    Command(conn).execute("update TASKS set TSK_NOTES = :N where TSK_ID = :T", {QByteArray(), taskId});
    Dataset task(&conn, "Task");
    task.setSql("select TSK_ID, TSK_DESC, TSK_NOTES from TASKS where TSK_ID = :T");
    task.setParameters({taskId});
    task.open();
    DataSource taskSource;
    taskSource.setDataset(&task);
    auto *editor = show(new DbRichEdit);
    editor->setDataSource(&taskSource);
    editor->setDataField("TSK_NOTES");
    EXPECT_TRUE(editor->document()->isEmpty());

    editor->setFocus();
    QTest::keyClicks(editor, "Call the client");
    // Typing starts an edit on the task row; the post writes the notes as RTF text into the binary
    // column.
    EXPECT_EQ(task.state(), Dataset::State::Edit);
    EXPECT_NO_DB_ERROR(taskSource.post());
    const QByteArray rtf = Command(conn).selectValue("select TSK_NOTES from TASKS where TSK_ID = :T", {taskId}).toByteArray();
    EXPECT_TRUE(rtf.startsWith("{\\rtf"));
    QTextDocument back;
    // Reading the stored bytes back into a document yields the typed plain text.
    Rtf::read(rtf, &back);
    EXPECT_EQ(back.toPlainText(), "Call the client");

    task.requery();
    EXPECT_EQ(editor->toPlainText(), "Call the client");
    // Once read-only, changes made by code to the document start no edit.
    editor->setReadOnly(true);
    editor->document()->setPlainText("changed by code");
    EXPECT_EQ(task.state(), Dataset::State::Browse);
}

TEST_P(DataWidgetsTest, RichEditUndoTakesBackTypingButNeverTheLoadedNotes)
{
    const QByteArray notes = "{\\rtf1\\ansi Stored notes}";
    Command(conn).execute("update TASKS set TSK_NOTES = :N where TSK_ID = :T", {notes, taskId});
    Dataset task(&conn, "Task");
    task.setSql("select TSK_ID, TSK_DESC, TSK_NOTES from TASKS where TSK_ID = :T");
    task.setParameters({taskId});
    task.open();
    DataSource taskSource;
    taskSource.setDataset(&task);
    auto *editor = show(new DbRichEdit);
    editor->setDataSource(&taskSource);
    editor->setDataField("TSK_NOTES");
    ASSERT_EQ(editor->toPlainText().toStdString(), "Stored notes");

    // Nothing of the user's to undo yet: the loaded notes stay.
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    editor->undo();
    EXPECT_EQ(editor->toPlainText().toStdString(), "Stored notes");

    // Typing is taken back, down to the notes as loaded, never past them.
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, " and more");
    EXPECT_EQ(task.state(), Dataset::State::Edit);
    // At most 20 undos, so the loop ends even if undo never runs dry.
    for (int i = 0; i < 20 && editor->document()->isUndoAvailable(); ++i)
        editor->undo();
    EXPECT_EQ(editor->toPlainText().toStdString(), "Stored notes");
    // One more undo past the empty stack still leaves the loaded notes, and posting stores them
    // unchanged.
    editor->undo();
    EXPECT_EQ(editor->toPlainText().toStdString(), "Stored notes");
    EXPECT_NO_DB_ERROR(taskSource.post());
    QTextDocument stored;
    Rtf::read(Command(conn).selectValue("select TSK_NOTES from TASKS where TSK_ID = :T", {taskId}).toByteArray(), &stored);
    EXPECT_EQ(stored.toPlainText().toStdString(), "Stored notes");

    // Notes read again (another row, a refresh) are no step to undo either.
    task.requery();
    // Reading the notes again clears the undo history instead of adding a step.
    EXPECT_FALSE(editor->document()->isUndoAvailable());

    // Going into editing may read the row again; the typed text the editor
    // then puts back is no step to undo either.
    task.beforeEdit = [](Dataset &ds) { ds.requery(); };
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "!");
    ASSERT_EQ(task.state(), Dataset::State::Edit);
    for (int i = 0; i < 5; ++i)
        editor->undo();
    // Undo takes back nothing here, so the text stays the notes plus "!"; cancel drops the edit.
    EXPECT_EQ(editor->toPlainText().toStdString(), "Stored notes!");
    task.cancel();

    QTextDocument other;
    Rtf::read("{\\rtf1 x}", &other);
    // Rtf::read leaves no undo step but keeps undo enabled for later typing.
    EXPECT_FALSE(other.isUndoAvailable());
    EXPECT_TRUE(other.isUndoRedoEnabled()) << "typing in it later is undoable";
}

TEST(DbDatePicker, ReportsTheUsersChangesOnceAndNeverTheProgramsOwn)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *picker = new DbDatePicker(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(picker);
    layout->addWidget(other);
    window.show();
    QSignalSpy changed(picker, &DbDatePicker::userDateChanged);
    // setDateQuietly changes the date without emitting userDateChanged.
    picker->setDateQuietly(QDate(2026, 5, 10));
    EXPECT_EQ(picker->date(), QDate(2026, 5, 10));
    EXPECT_EQ(changed.count(), 0);

    picker->setFocus();
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    // Two steps up in the day section move the date two days on, but nothing is reported while the
    // user is still at it.
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(changed.count(), 0) << "nothing until the user is done";
    // Return reports once with the new date; leaving the picker afterwards does not report it
    // again.
    QTest::keyClick(picker, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2026, 5, 12));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker->minimumDate(), QDate(1900, 1, 1));
}

VELMORA_INSTANTIATE_ENGINES(DataWidgetsTest);

} // namespace

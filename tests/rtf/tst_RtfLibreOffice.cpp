/*
 * Checks notes written with Rtf::write as LibreOffice reads them. convert writes the document to a
 * temporary directory, asks LibreOffice for the target format and returns the result as UTF-8
 * text. SetUp skips the test when LibreOffice::missing gives a reason, and the directory lives as
 * long as the fixture.
 */
#include "RtfTestUtil.h"

#include "LibreOffice.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Notes we write as LibreOffice reads them.
class RtfLibreOffice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString why = LibreOffice::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dir.isValid());
    }

    // The document written as notes, converted by LibreOffice to the target's format.
    QString convert(const QTextDocument &document, const QString &target)
    {
        QFile file(dir.filePath("notes.rtf"));
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Rtf::write(document));
        file.close();
        QString error;
        // If the converted file cannot be opened, the failure carries the converter's error text
        // and an empty string is returned, so the caller's comparison fails too.
        QFile out(LibreOffice::convert(file.fileName(), target, dir.path(), {}, &error));
        if (!out.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        return QString::fromUtf8(out.readAll());
    }

    QTemporaryDir dir;
};

// Two decimal lists are separated by a plain paragraph. insertBlock with an empty QTextBlockFormat
// leaves the list, and the second createList starts a new one, which must number again from 1.
TEST_F(RtfLibreOffice, NumbersEachListFromOne)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.createList(QTextListFormat::ListDecimal);
    cursor.insertText("one");
    cursor.insertBlock();
    cursor.insertText("two");
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("between");
    cursor.insertBlock(QTextBlockFormat());
    cursor.createList(QTextListFormat::ListDecimal);
    cursor.insertText("three");
    cursor.insertBlock();
    cursor.insertText("four");

    QStringList lines;
    // Lines are split on runs of CR and LF and empty ones are dropped. A byte order mark is
    // removed and whitespace runs collapse to one space, so a tab after a number compares as a
    // space.
    for (const QString &line : convert(document, "txt:Text (encoded):UTF8").split(QRegularExpression("[\r\n]+")))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed().remove(QChar(0xFEFF)).replace(QRegularExpression("\\s+"), " ");
    EXPECT_EQ(lines.join(" | ").toStdString(), "1. one | 2. two | between | 1. three | 2. four");
}

TEST_F(RtfLibreOffice, ReadsFontNamesInAnyScript)
{
    QTextDocument document;
    QTextCharFormat cjk;
    cjk.setFontFamilies({"ＭＳ 明朝"});
    QTextCursor(&document).insertText("日本語", cjk);
    // The font name must come out unchanged in the fodt output.
    EXPECT_TRUE(convert(document, "fodt").contains("style:font-name=\"ＭＳ 明朝\""));
}

} // namespace

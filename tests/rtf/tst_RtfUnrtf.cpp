/*
 * Checks that RTF from Rtf::write can be read by the external unrtf converter without losing text.
 * The test skips when unrtf is not on the PATH. Otherwise it writes a document with a bold
 * coloured heading, special characters in several scripts and a bulleted item to a temporary file,
 * runs unrtf with HTML output, parses that HTML back into a QTextDocument, and looks for each
 * original string in the plain text.
 */
#include "RtfTestUtil.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Notes we write must open in other RTF readers; unrtf is a strict, simple one.
TEST(RtfUnrtf, ReadsOurRtfWithTheTextIntact)
{
    const QString unrtf = QStandardPaths::findExecutable("unrtf");
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (Debian package unrtf)";

    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(15);
    bold.setForeground(QColor(Qt::blue));
    cursor.insertText("Heading with {braces} and \\ backslash", bold);
    // The empty char format stops the second paragraph from inheriting the bold, coloured heading
    // format.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText("Grüße, Привет мир, Καλημέρα, 日本語, 5 €");
    cursor.insertBlock();
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText("bulleted item");

    // The temporary directory, and the file in it, are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.rtf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Rtf::write(document));
    file.close();

    QProcess process;
    // Its text mode prints raw code-page bytes; its HTML names every character.
    process.start(unrtf, {"--html", path});
    // Waits at most 30 seconds so a hung converter fails the test instead of stalling it.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QTextDocument html;
    // Parsing with setHtml turns the character entities in the HTML back into characters, so the
    // check can compare plain strings.
    html.setHtml(QString::fromUtf8(process.readAllStandardOutput()));
    const QString out = html.toPlainText();
    for (const char *text : {"Heading with {braces} and \\ backslash", "Grüße, Привет мир, Καλημέρα, 日本語, 5 €", "bulleted item"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(text))) << text << "\nin:\n" << out.toStdString();
}

} // namespace

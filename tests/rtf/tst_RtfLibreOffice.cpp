#include "RtfTestUtil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Notes we write as LibreOffice reads them. It is no dependency of ours: the
// case runs where it is installed (Debian package libreoffice-writer).
class RtfLibreOffice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed (Debian package libreoffice-writer)";
        ASSERT_TRUE(dir.isValid());
    }

    // The document written as notes, converted by LibreOffice to the filter's format.
    QString convert(const QTextDocument &document, const QString &filter, const QString &suffix)
    {
        QFile file(dir.filePath("notes.rtf"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Rtf::write(document));
        file.close();
        QProcess process;
        // A profile of its own, so a LibreOffice the user runs is left alone.
        process.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                                "--headless", "--convert-to", filter, "--outdir", dir.path(), file.fileName()});
        EXPECT_TRUE(process.waitForFinished(120000));
        QFile out(dir.filePath("notes." + suffix));
        EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(out.readAll());
    }

    QString soffice;
    QTemporaryDir dir;
};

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
    for (const QString &line : convert(document, "txt:Text (encoded):UTF8", "txt").split(QRegularExpression("[\r\n]+")))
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
    EXPECT_TRUE(convert(document, "fodt", "fodt").contains("style:font-name=\"ＭＳ 明朝\""));
}

} // namespace

/*
 * Checks the name cleaning used before attachment bytes are written to disk. A table pairs stored
 * names with the file name safeFileName must produce. Each result is then created in a temporary
 * folder to prove it lands exactly there and that the system accepts it. Further tests check that
 * shownFileName drops only bidirectional controls and that overlong names are shortened while
 * keeping their extension.
 */
#include "data/SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each case pairs a stored attachment name with the exact file name expected for it.
struct NameCase
{
    const char *stored;
    const char *file;
};

class SafeFileName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SafeFileName, StaysInsideTheFolder)
{
    const QString name = safeFileName(QString::fromUtf8(GetParam().stored));
    EXPECT_EQ(name.toStdString(), std::string(GetParam().file));

    // Written into a folder, the file lands in exactly that folder.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    // Equal folders show that no separator or parent step survived in the cleaned name.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    QFile file(path);
    // Opening for writing proves the name is acceptable to the file system, not just well-formed.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

const NameCase nameCases[] = {
    {"report.txt", "report.txt"},
    {"Grüße 日本.pdf", "Grüße 日本.pdf"},
    {"../../etc/passwd", "passwd"},
    {"..\\..\\Windows\\win.ini", "win.ini"},
    {"/absolute/path/notes.doc", "notes.doc"},
    {"C:evil.txt", "evil.txt"},
    {"C:\\Users\\x\\Desktop\\plan.xlsx", "plan.xlsx"},
    {"..", "attachment"},
    {".", "attachment"},
    {"....", "attachment"},
    {"", "attachment"},
    {"   ", "attachment"},
    {"folder/", "attachment"},
    {"a<b>c|d?e*f\"g.txt", "a_b_c_d_e_f_g.txt"},
    {"tab\tand\nnewline.txt", "tab_and_newline.txt"},
    {"trailing dots...", "trailing dots"},
    {"CON", "_CON"},
    {"nul.txt", "_nul.txt"},
    {".hidden", ".hidden"},
    // Bidirectional controls would make the name read as another.
    {"invoice\u202Efdp.exe", "invoicefdp.exe"},
    {"\u2067\u202Bplan\u202C\u2069\u200F.\u200Etxt\u061C", "plan.txt"},
    {"\u202E", "attachment"},
};

// Each table row becomes its own test case.
INSTANTIATE_TEST_SUITE_P(Names, SafeFileName, ::testing::ValuesIn(nameCases));

TEST(ShownFileName, LosesOnlyTheBidirectionalControls)
{
    EXPECT_EQ(shownFileName(QString::fromUtf8("invoice\u202Efdp.exe")), "invoicefdp.exe");
    EXPECT_EQ(shownFileName(QString::fromUtf8("\u2066a\u2068b\u2069\u202A\u202D.txt")), "ab.txt");
    // Right-to-left text itself stays, as do the joiners some scripts need.
    for (const char *kept : {"\u05D3\u05D5\u05D7.pdf", "\u0645\u0644\u0641.txt", "a\u200Db.txt", "../x.txt", "a\tb"})
        EXPECT_EQ(shownFileName(QString::fromUtf8(kept)), QString::fromUtf8(kept)) << kept;
}

TEST(SafeFileNameLength, LongNamesAreShortenedKeepingTheType)
{
    // Each é takes two UTF-8 bytes, so 300 of them make 600 bytes before ".pdf", well past the
    // 255-byte limit.
    const QString name = safeFileName(QString(300, QChar(0x00E9)) + ".pdf");
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(".pdf"));
}

} // namespace

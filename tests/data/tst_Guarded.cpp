#include "ScriptedMessages.h"

#include "data/MainDM.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The data module with its action helper in reach.
struct Module : TdmMain
{
    using TdmMain::guarded;
};

// The override cursor's shape, or nothing when the ordinary cursor shows.
std::optional<Qt::CursorShape> overrideShape()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? std::optional<Qt::CursorShape>(c->shape()) : std::nullopt;
}

} // namespace

// Whatever way a database action ends, the wait cursor showed while it ran, a
// database failure was shown under it, and no cursor is left behind.
TEST(GuardedTest, TheWaitCursorCoversTheActionAndItsFailureAndGoesHoweverItEnds)
{
    Module dm;
    const auto fail = []() -> int { throw DbError(QStringLiteral("database is busy")); };
    struct Case
    {
        const char *what;
        std::function<int()> body;
        int answer;         // what guarded answers (-1 is the failure value)
        const char *escape; // the exception that leaves guarded, "" none
        QString shown;      // the message shown, "" none
    } cases[] = {
        {"succeeds", [] { return 7; }, 7, "", ""},
        {"the database refuses", fail, -1, "", "database is busy"},
        {"a rule refuses", []() -> int { throw Abort(); }, 0, "Abort", ""},
        {"something else fails", []() -> int { throw std::runtime_error("bug"); }, 0, "runtime_error", ""},
        // An inner action's failure is shown inside the outer one, which goes on.
        {"a nested action fails", [&] { return dm.guarded(fail, -2) == -2 ? 5 : 0; }, 5, "", "database is busy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CursorAtMessage seen;
        std::optional<Qt::CursorShape> during;
        std::string escaped;
        int answer = 0;
        try {
            answer = dm.guarded([&] {
                during = overrideShape();
                return c.body();
            }, -1);
        } catch (const Abort &) {
            escaped = "Abort";
        } catch (const std::runtime_error &) {
            escaped = "runtime_error";
        }
        EXPECT_EQ(during, Qt::WaitCursor);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(escaped, c.escape);
        EXPECT_EQ(seen.texts(), c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        EXPECT_EQ(seen.cursors, c.shown.isEmpty() ? QList<Qt::CursorShape>() : QList<Qt::CursorShape>{Qt::WaitCursor});
        EXPECT_EQ(overrideShape(), std::nullopt) << "a cursor was left stuck";
    }
}

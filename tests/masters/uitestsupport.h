#pragma once

// Helpers for widget tests over a real database: a fresh delivered database with the data
// module connected and a fake prompter, rows added by plain SQL, a way to act on the modal
// window a handler opens, and screenshots on request.

#include "data/fbclient.h"
#include "data/tdm.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace kx::test {

class DbWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createWithSchema();
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
    }

    // Runs one statement on the write transaction and commits it.
    void exec(const QString &sql)
    {
        dm.MainDB.executeImmediate(dm.trWrite, sql);
        dm.trWrite.commit();
    }

    // The first column of the first row of a query, read fresh from the database.
    QVariant scalar(const QString &sql)
    {
        Statement st(dm.MainDB);
        TransactionScope scope(dm.trTemp);
        st.prepare(dm.trTemp, sql);
        st.open();
        const QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        scope.commit();
        return v;
    }

    TempDatabase db;
    Tdm dm;
    FakePrompter prompts;
};

// Acts on the modal window of type W that the next call opens: action runs once the window is
// shown; a window still open after it is rejected so that a failing test cannot hang.
template<typename W> void whenModal(std::function<void(W *)> action)
{
    QTimer::singleShot(0, [action] {
        QElapsedTimer t;
        t.start();
        W *w = nullptr;
        while (!w && t.elapsed() < 5000) {
            QApplication::processEvents();
            w = qobject_cast<W *>(QApplication::activeModalWidget());
        }
        if (!w) {
            ADD_FAILURE() << "no modal window appeared";
            return;
        }
        action(w);
        if (w->isVisible())
            QTimer::singleShot(0, w, [w] {
                if (w->isVisible())
                    w->reject();
            });
    });
}

// Saves a picture of the widget when KX_SCREENSHOT_DIR names a folder.
inline void screenshot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("KX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

} // namespace kx::test

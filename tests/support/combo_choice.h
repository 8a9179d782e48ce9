#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// Picks an entry the way a user does: open the list, click the entry.
inline void choose(QComboBox *menu, const QString &text)
{
    const int index = menu->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    menu->showPopup();
    QAbstractItemView *view = menu->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
}

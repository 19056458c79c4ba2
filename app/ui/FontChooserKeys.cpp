#include "ui/FontChooserKeys.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

#include <cstdlib>

namespace {

QString currentText(const QListView* list)
{
    return list->currentIndex().data().toString();
}

// Italic or oblique: one slant, whichever a family names it by.
bool slanted(const QString& family, const QString& style)
{
    return QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
}

} // namespace

FontChooserKeys::FontChooserKeys(QFontDialog* chooser, QAbstractButton* ok) : QObject(chooser), m_ok(ok)
{
    // Keys the chooser's lists take for their own (Enter ends the chooser)
    // are seen on the lists; the others come up to the chooser, which would
    // swallow Enter, from its boxes and buttons.
    chooser->installEventFilter(this);
    const QList<QListView*> lists = chooser->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    for (QListView* list : lists)
        list->installEventFilter(this);
    // Were it to end itself all the same, our dialog ends with it.
    connect(chooser, &QDialog::accepted, ok, &QAbstractButton::click);
    // The size box takes any size, also one its list lacks; it alone of the
    // chooser's boxes was left to the mouse.
    for (QLineEdit* box : chooser->findChildren<QLineEdit*>())
        if (box->validator())
            box->setFocusPolicy(Qt::StrongFocus);

    // Family, style and size lists, in the order the chooser makes them.
    if (lists.size() != 3)
        return;
    m_families = lists[0];
    m_styles = lists[1];
    m_family = currentText(m_families);
    styleChosen();
    // Each list's own handling of a new current entry runs first: the
    // chooser has refilled the styles by the time familyChosen looks.
    connect(m_families->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { familyChosen(); });
    // The chooser fills its family list anew when it is given a font or a
    // writing system; the style it then shows is the one asked for.
    connect(m_families->model(), &QAbstractItemModel::modelReset, this, [this] { m_listRenewed = true; });
    connect(m_styles->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Only a style chosen within the family counts as the user's wish,
        // not the one the chooser starts a new family on.
        if (!m_choosing && currentText(m_families) == m_family)
            styleChosen();
    });
}

bool FontChooserKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (m_ok->isEnabled())
                m_ok->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FontChooserKeys::styleChosen()
{
    const QString style = currentText(m_styles);
    if (style.isEmpty())
        return;
    m_wish = {style, QFontDatabase::weight(m_family, style), slanted(m_family, style)};
}

void FontChooserKeys::familyChosen()
{
    const QString family = currentText(m_families);
    if (family.isEmpty())
        return;
    if (m_listRenewed) {
        m_listRenewed = false;
        m_family = family;
        styleChosen();
        return;
    }
    if (family == m_family)
        return;
    m_family = family;
    const QStringList styles = static_cast<const QStringListModel*>(m_styles->model())->stringList();
    // The style of that name; else the one of its weight and slant under
    // another name (Book for Regular, Oblique for Italic), the nearest
    // weight where there is none, the plainest name first (Bold before
    // Condensed Bold).
    int best = int(styles.indexOf(m_wish.name));
    if (best < 0) {
        int bestOff = 0;
        for (int i = 0; i < int(styles.size()); ++i) {
            if (slanted(family, styles[i]) != m_wish.slanted)
                continue;
            const int off = std::abs(QFontDatabase::weight(family, styles[i]) - m_wish.weight);
            if (best < 0 || off < bestOff || (off == bestOff && styles[i].size() < styles[best].size())) {
                best = i;
                bestOff = off;
            }
        }
    }
    if (best < 0 || best == m_styles->currentIndex().row())
        return;
    m_choosing = true;
    m_styles->setCurrentIndex(m_styles->model()->index(best, 0));
    m_choosing = false;
}

#pragma once
// Qt's font dialog embedded in a dialog of ours, made to behave as a part
// of it. The chooser is a dialog of its own: Enter in its lists would end
// it alone and leave its half of our dialog empty, and Enter elsewhere in
// it went nowhere. Here Enter anywhere in it presses our dialog's Ok, its
// size box is reached with Tab as its lists are, and a family chosen (typed
// letter by letter into the list, or picked) keeps the style chosen before
// where the family has it, in place of whatever style the families typed
// past happened to leave (Bold stays Bold).
#include <QObject>
#include <QString>

class QAbstractButton;
class QFontDialog;
class QListView;

class FontChooserKeys : public QObject
{
public:
    // Lives as long as the chooser; `ok` is the dialog's Ok button.
    FontChooserKeys(QFontDialog* chooser, QAbstractButton* ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Style
    {
        QString name;
        int weight = 0;
        bool slanted = false;
    };
    void familyChosen();
    void styleChosen();

    QAbstractButton* m_ok;
    QListView* m_families = nullptr;
    QListView* m_styles = nullptr;
    QString m_family;   // the family the wished style was seen with
    Style m_wish;       // the style the user chose (or the one first shown)
    bool m_choosing = false;
    bool m_listRenewed = false;
};

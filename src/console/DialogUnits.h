#pragma once
// Dialog units to pixels, from the dialog font, as the dialog manager maps
// them: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height.

#include <QFont>
#include <QRect>

namespace console {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    QRect ToPixels(int x, int y, int w, int h) const;
    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};

// The dialog font: "宋体" 9 pt, or an installed Song face in its place, or
// else a Hei face.
QFont DialogFont();

}  // namespace console

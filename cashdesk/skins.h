#pragma once
// The looks of the cash desk: eight style sheets chosen from the cart's pop-up menu, kept in
// 缺省值设定表 (收银台皮肤风格: "0"-"7", "无" or empty for the plain look) for the next login.
#include <QString>

namespace Cash {
class Tform1;

namespace Skins {
constexpr int kCount = 8;
// The style sheet of skin t (0-7); empty for any other t.
QString styleSheet(int t);
// The skin the program has on now, -1 for the plain look.
int current();
}  // namespace Skins

// Fills the checkout window's skin hook and the login's loading of the stored skin.
void installSkins(Tform1& main);
// "皮肤一" ... "皮肤八": applies skin t and stores it.
void N7Click(Tform1& main, int t);
// "取消皮肤": the plain look, stored as "无".
void N27Click(Tform1& main);
// At login: the stored skin, if any.
void loadStoredSkin(Tform1& main);
}  // namespace Cash

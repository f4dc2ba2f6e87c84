/*
 * Picks an avatar colour by hashing the user name and using the hash as an index into a fixed
 * table. Reordering or resizing the table changes the colours that names already have.
 */
#include "ulvi_common/core/extensions/user_colors.h"

namespace ulvi {

const std::array<std::uint32_t, 64>& UserColors::palette() {
  static constexpr std::array<std::uint32_t, 64> colors{
      0xFFE74C3C, 0xFFC0392B, 0xFFE91E63, 0xFFC2185B, 0xFFD81B60, 0xFFAD1457, 0xFFE91E63, 0xFF880E4F,  //
      0xFF3498DB, 0xFF2980B9, 0xFF1E88E5, 0xFF1565C0, 0xFF1976D2, 0xFF0D47A1, 0xFF2196F3, 0xFF0D47A1,  //
      0xFF2ECC71, 0xFF27AE60, 0xFF4CAF50, 0xFF388E3C, 0xFF66BB6A, 0xFF43A047, 0xFF81C784, 0xFF4CAF50,  //
      0xFFF39C12, 0xFFE67E22, 0xFFFF9800, 0xFFF57C00, 0xFFFFB74D, 0xFFFF8F00, 0xFFFFCC02, 0xFFF9A825,  //
      0xFF9B59B6, 0xFF8E44AD, 0xFF673AB7, 0xFF512DA8, 0xFF7B1FA2, 0xFF4A148C, 0xFF8E24AA, 0xFF6A1B9A,  //
      0xFF1ABC9C, 0xFF16A085, 0xFF00BCD4, 0xFF0097A7, 0xFF26C6DA, 0xFF00ACC1, 0xFF4DD0E1, 0xFF00BCD4,  //
      0xFF795548, 0xFF5D4037, 0xFF8D6E63, 0xFF4E342E, 0xFF607D8B, 0xFF455A64, 0xFF90A4AE, 0xFF37474F,  //
      0xFF8BC34A, 0xFF689F38, 0xFFCDDC39, 0xFFAFB42B, 0xFFFFEB3B, 0xFFFBC02D, 0xFFFF5722, 0xFFD84315,
  };
  return colors;
}

std::uint32_t UserColors::getColorForUsername(std::string_view username) {
  std::uint32_t h = 2166136261u;
  // Reading the bytes as unsigned keeps values above 127 from being sign-extended, which would
  // change the hash where char is signed.
  for (unsigned char c : username) {
    h ^= c;
    h *= 16777619u;
  }
  // An empty name keeps the starting hash, and 2166136261 % 64 picks entry 5.
  return palette()[h % palette().size()];
}

}  // namespace ulvi

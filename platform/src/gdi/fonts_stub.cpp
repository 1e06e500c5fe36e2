namespace zrwin::gdi {
void ResetFonts() {}
}  // namespace zrwin::gdi

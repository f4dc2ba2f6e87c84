// The one translation unit of tevra_gtk_pch, which only exists to build the gtkmm precompiled header that the
// GTK targets reuse (cmake/tevra.cmake, tevra_gtk_flags).

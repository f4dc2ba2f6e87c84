// The one translation unit of tevra_test_pch (and the C++ one of tevra_gtk_test_pch), which only exist to
// build the precompiled headers the test targets reuse (cmake/tevra.cmake, tevra_test_pch).

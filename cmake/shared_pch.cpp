// The one C++ translation unit of tevra_app_pch, tevra_test_pch and tevra_gtk_test_pch, which only exist to
// build the precompiled headers other targets reuse (cmake/tevra.cmake, _tevra_pch_target).

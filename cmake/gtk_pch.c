/* The C translation unit of tevra_gtk_pch: GTK targets that compile a generated resource (.c) reuse its
   (trivial) C precompiled header. */

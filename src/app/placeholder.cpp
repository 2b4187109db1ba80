// Does nothing when called; gives its translation unit one external symbol.
void hafezShellPlaceholder() {}

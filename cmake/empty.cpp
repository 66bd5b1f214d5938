// Keeps a library target buildable while its folder holds no sources yet.

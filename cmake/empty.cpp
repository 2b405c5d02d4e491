// Anchor for the combined static library; all code comes from the folder libraries.

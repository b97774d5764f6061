// Anchor of the precompiled test framework headers every test program reuses.

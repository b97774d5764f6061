// Anchor of the precompiled standard headers every library reuses.

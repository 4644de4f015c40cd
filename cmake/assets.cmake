# Embedded message catalogues: filled in by the localization work.

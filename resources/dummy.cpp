// The library exists for its resources; this unit only gives it a translation unit.

// The unit of trevasol_pch, the target that builds the tree's one precompiled header.

# cmake -DQUORIX_PCH_FILE=<header.gch> -P QuorixPchSum.cmake
# Writes <header.gch>.sum, the SHA-256 of the precompiled header. With
# CCACHE_PCH_EXTSUM, ccache hashes this small file instead of the header itself (some
# 150 MB), which is most of the time a cache hit of a test's object takes.
file(SHA256 ${QUORIX_PCH_FILE} sum)
file(WRITE ${QUORIX_PCH_FILE}.sum.tmp "${sum}\n")
file(RENAME ${QUORIX_PCH_FILE}.sum.tmp ${QUORIX_PCH_FILE}.sum)

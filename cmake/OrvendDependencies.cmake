# Third-party libraries, all from Debian packages (scripts/debian-packages.txt).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)

# Debian ships MuPDF as static archives; its pkg-config file omits some private libraries.
find_library(MUPDF_LIB mupdf REQUIRED)
find_library(MUPDF_THIRD_LIB mupdf-third REQUIRED)
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET freetype2 harfbuzz libopenjp2 libjpeg zlib)
find_library(MUJS_LIB mujs REQUIRED)
find_library(GUMBO_LIB gumbo REQUIRED)
find_library(JBIG2DEC_LIB jbig2dec REQUIRED)
add_library(mupdf::mupdf INTERFACE IMPORTED)
target_link_libraries(mupdf::mupdf INTERFACE
  ${MUPDF_LIB} ${MUPDF_THIRD_LIB} ${MUJS_LIB} ${GUMBO_LIB} ${JBIG2DEC_LIB} PkgConfig::MUPDF_DEPS m)

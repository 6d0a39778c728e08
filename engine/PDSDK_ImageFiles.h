#pragma once
// The resolution a picture file records (UTF-8 path), in dots per inch across and down: PNG
// (pHYs), JPEG (JFIF density), TIFF (XResolution, YResolution) and BMP (pixels per metre). Returns
// 1, or 0 with both set to 0 when the file records none, cannot be read or the engine is not
// loaded. Values far outside what scanners and screens use are brought into range with their
// ratio kept, as MuPDF does when it places a picture.
int PDSDK_GetImageFileResolution(const char* path, float* xdpi, float* ydpi);

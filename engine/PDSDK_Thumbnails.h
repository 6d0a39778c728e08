#pragma once
// The zoom steps of a viewer in thumbnail mode (IPD_Viewer::SetHost with thumbnailMode 1): the
// page-thumbnail strip of the navigation panel and the full-window page organiser zoom their
// thumbnails in these nine fixed steps, each set with SetZoom(PD_ZOOM_CUSTOM, zoom, ...).

constexpr int PD_THUMBNAIL_ZOOM_STEPS = 9;
// The step each use starts at.
constexpr int PD_THUMBNAIL_PANEL_STEP = 2;
constexpr int PD_THUMBNAIL_ORGANISER_STEP = 4;

// The zoom of a step; steps below 0 or above 8 count as 0 or 8.
float PDSDK_ThumbnailZoom(int step);

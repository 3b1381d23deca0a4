/* Window class names of the custom items in screen and panel templates.
   A C header for both the resource scripts and the code: a template names
   the class with CONTROL "", id, TDK_..., style, x, y, cx, cy, and the code
   registers its window class under the same macro. */
#ifndef TAXDESK_KIT_CLASSNAMES_H
#define TAXDESK_KIT_CLASSNAMES_H

#define TDK_ITEM_PANEL "WsItemPanel"
#define TDK_MONITOR_PANEL "WsMonitorPanel"
#define TDK_FIRST_AREA "WsFirstArea"
#define TDK_PANE_AREA "WsPaneArea"
#define TDK_THIRD_AREA "WsThirdArea"
#define TDK_FIRST_OFFSET "WsFirstOffset"
#define TDK_PANE_OFFSET "WsPaneOffset"
#define TDK_THIRD_OFFSET "WsThirdOffset"
#define TDK_PICTURE "TdPicture"              /* cy = bitmap id */
#define TDK_PICTURE_PANEL "TdPicturePanel"
#define TDK_PICTURE_AREA "TdPictureArea"
#define TDK_DISPLAY "TdDisplay"
#define TDK_SELECTOR "RlSelector"
#define TDK_SELECTOR_ENTRY "RlSelectorEntry"
#define TDK_MARGINS "RlMargins"
#define TDK_SIZE "RlSize"
#define TDK_LIBRARY_PANE "LibPane"
/* A library window's bitmap button: x and y from the bottom-right corner,
   cx the face bitmap, cy the tip text. */
#define TDK_LIBRARY_BUTTON "LibButton"

#endif

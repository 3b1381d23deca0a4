/* Tokens of the style tables (RCDATA): 16-bit words; texts are L"..."
   followed by ST_TEXT_END, because windres adds no terminator. */
#define ST_GRID 5601
#define ST_RECTS 5602
#define ST_COLOURS 5603
#define ST_GRID_END 5604
#define ST_RECTS_END 5605
#define ST_COLOURS_END 5606
#define ST_ROW 5607
#define ST_END 0xFFFF
#define ST_TEXT_END 0

/* Cell ids the program's painting code asks for. */
#define CELL_SLICE 5609
#define CELL_FRAME_STEP 5610 /* a frame of an animation, in playing order */  /* the stretchable middle of a push face */
#define CELL_FACE 5611   /* a button face: occurrences normal, pressed, focused, disabled */
#define CELL_GLYPH 5617  /* a check or radio glyph: the same four occurrences */
#define CELL_TILE 5626   /* a backdrop tile */
#define CELL_FRAME 5640  /* frame pieces: corners, edges and middle in reading order */

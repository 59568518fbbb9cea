// Kitchen display page: display state, board, operator actions and the link
// to the production server. Plain page-wide variables and one function per
// operation; the board is always rebuilt whole by render().
'use strict';

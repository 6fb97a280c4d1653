// The main-view and gallery renders.

#include "Fixture.h"

// The start-up picture: the first resize draws the layout's curve.
TEST_F(MainWindowTest, FirstResizeDrawsTheStartUpCurve)
{
    EXPECT_EQ(form->DrawingsStarted(), 0) << "building the window draws nothing";
    Show();
    EXPECT_EQ(form->DrawingsStarted(), 1);
    EXPECT_EQ(form->LastTrace().Steps[0], 43964);
    EXPECT_EQ(form->LastTrace().Steps[1], 43964);
    TBitmap& bitmap = form->imgRollbild->Picture().Bitmap();
    EXPECT_EQ(bitmap.Width(), 2 * form->sbxRollbild->ClientWidth());
    EXPECT_GT(CountLitPixels(bitmap), 1000);
}
